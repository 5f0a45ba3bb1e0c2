// Arrows and discs: flight with the growing fall, sticking only in walls, one
// impact event per arrow, the slicing arrow's cut, disc spin and ArrowStuck.

#include "game/weapons/arrow_script.hpp"

#include <map>

#include "engine/core/random.hpp"
#include "engine/kits/blade.hpp"
#include "weapons_fixture.hpp"

namespace game_test {
namespace {

class ArrowTest : public WeaponsWorld {
  protected:
    ArrowTest() {
        ArrowScript::ArrowImpact.Add([this] { ++impacts_; });
    }

    // A kinematic arrow with a small trigger box, as a bow's copy is once fired.
    ArrowScript* MakeArrow(engine::Vec3 position, engine::Quat rotation, float fall = 0.0f) {
        engine::Object* arrow = Make("Arrow");
        arrow->SetTag("Arrow");
        arrow->transform.SetPositionAndRotation(position, rotation);
        arrow->AddComponent<engine::RigidBody>()->IsKinematic = true;
        auto* box = arrow->AddComponent<engine::BoxCollider>();
        box->Size = {0.05f, 0.05f, 0.6f};
        box->IsTrigger = true;
        auto* script = arrow->AddComponent<ArrowScript>();
        script->FallMultiplier = fall;
        return script;
    }

    engine::Object* Wall(const std::string& name, float z) {
        engine::Object* wall = Tagged(name, "Wall");
        wall->transform.SetPosition({0, 0, z});
        wall->GetComponent<engine::BoxCollider>()->Size = {20, 20, 0.5f};
        return wall;
    }

    int impacts_ = 0;
};

TEST_F(ArrowTest, WithoutFallFliesStraightAtItsSpeed) {
    struct Case {
        engine::Vec3 euler;
        float speed;
    };
    const Case cases[] = {
        {{0, 0, 0}, 20.0f}, {{0, 90, 0}, 8.0f}, {{-30, 45, 0}, 32.0f}, {{60, 200, 15}, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        engine::Quat rotation = engine::FromEuler(c.euler);
        ArrowScript* arrow = MakeArrow({1, 2, 3}, rotation);
        arrow->Launch(c.speed);
        Step(64);
        engine::Vec3 expected = engine::Vec3(1, 2, 3) +
                                (rotation * engine::kForward) * c.speed * 64.0f * FrameSeconds();
        EXPECT_LT(glm::distance(arrow->GetTransform().Position(), expected), 1e-3f);
        EXPECT_LT(engine::AngleBetween(arrow->GetTransform().Rotation(), rotation), 1e-3f);
        World().Destroy(&arrow->GetObject());
    }
}

// The drop in frame k is k x (dt + 0.01) x FallMultiplier x dt, so after n frames
// the arrow has sunk FallMultiplier x dt x (dt + 0.01) x n(n + 1)/2, with its
// heading unchanged and its forward progress untouched.
TEST_F(ArrowTest, FallGrowsWithTimeAndFrames) {
    const float dt = FrameSeconds();
    for (float fall : {0.5f, 2.0f, 9.0f}) {
        SCOPED_TRACE(fall);
        ArrowScript* arrow = MakeArrow({0, 10, 0}, engine::kIdentity, fall);
        arrow->Launch(10.0f);
        float previous_drop = 0.0f;
        float last_y = 10.0f;
        for (int n = 1; n <= 40; ++n) {
            Step();
            float y = arrow->GetTransform().Position().y;
            float drop = last_y - y;
            EXPECT_GT(drop, previous_drop);
            previous_drop = drop;
            last_y = y;
        }
        float expected_sink = fall * dt * (dt + 0.01f) * 40.0f * 41.0f / 2.0f;
        EXPECT_NEAR(10.0f - last_y, expected_sink, 1e-4f);
        EXPECT_NEAR(arrow->GetTransform().Position().z, 10.0f * 40.0f * dt, 1e-4f);
        EXPECT_FLOAT_EQ(engine::AngleBetween(arrow->GetTransform().Rotation(), engine::kIdentity),
                        0.0f);
        World().Destroy(&arrow->GetObject());
    }
}

TEST_F(ArrowTest, AnArrowThatIsNotLaunchedStaysPut) {
    ArrowScript* arrow = MakeArrow({0, 1, 0}, engine::kIdentity, 5.0f);
    Step(10);
    EXPECT_EQ(arrow->GetTransform().Position(), engine::Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(arrow->time, 0.0f);
}

TEST_F(ArrowTest, PassesThroughEverythingButWalls) {
    ArrowScript* arrow = MakeArrow({0, 0, 0}, engine::kIdentity);
    arrow->Launch(10.0f);
    for (const char* tag : {"Enemy", "Barrel", "Untagged", "Player", "Arrow", "Bullet"}) {
        SCOPED_TRACE(tag);
        engine::Object* other = Tagged(std::string("Other ") + tag, tag);
        engine::ComponentHooks::TriggerEnter(*arrow, *other->GetComponent<engine::Collider>());
        EXPECT_TRUE(arrow->flying);
        EXPECT_FALSE(arrow->stuck);
        EXPECT_TRUE(arrow->GetObject().CompareTag("Arrow"));
    }
    EXPECT_EQ(impacts_, 0);
}

// Through the physics layer: an arrow crosses an enemy's trigger, keeps flying,
// then sticks in the wall behind it, gives up its tag and stays where it stuck.
TEST_F(ArrowTest, FliesThroughAnEnemyAndSticksInTheWall) {
    engine::Object* enemy = Tagged("Enemy", "Enemy");
    enemy->transform.SetPosition({0, 0, 3});
    enemy->GetComponent<engine::BoxCollider>()->IsTrigger = true;
    Wall("Wall", 8);
    ArrowScript* arrow = MakeArrow({0, 0, 0}, engine::kIdentity);
    arrow->Launch(20.0f);
    Step(20);  // 6.25 units: past the enemy, short of the wall
    EXPECT_TRUE(arrow->flying);
    EXPECT_TRUE(arrow->GetObject().CompareTag("Arrow"));
    Step(20);
    EXPECT_TRUE(arrow->stuck);
    EXPECT_FALSE(arrow->flying);
    EXPECT_TRUE(arrow->GetObject().CompareTag(engine::kUntagged));
    EXPECT_EQ(impacts_, 1);
    engine::Vec3 stuck_at = arrow->GetTransform().Position();
    EXPECT_NEAR(stuck_at.z, 7.75f, 0.7f);
    Step(30);
    EXPECT_EQ(arrow->GetTransform().Position(), stuck_at);
}

TEST_F(ArrowTest, TwoWallsRaiseOneImpactAndTheSecondSpotHolds) {
    engine::Object* first = Wall("First Wall", 8);
    engine::Object* second = Wall("Second Wall", 20);
    ArrowScript* arrow = MakeArrow({0, 0, 0}, engine::kIdentity);
    engine::ComponentHooks::TriggerEnter(*arrow, *first->GetComponent<engine::Collider>());
    arrow->GetTransform().SetPosition({0, 0, 19});
    engine::ComponentHooks::TriggerEnter(*arrow, *second->GetComponent<engine::Collider>());
    EXPECT_EQ(impacts_, 1);
    EXPECT_TRUE(arrow->ImpactSoundPlayed);
    EXPECT_EQ(arrow->freeze_position, engine::Vec3(0, 0, 19));
    Step();
    EXPECT_EQ(arrow->GetTransform().Position(), engine::Vec3(0, 0, 19));
}

TEST_F(ArrowTest, EachArrowRaisesItsOwnImpact) {
    engine::Object* wall = Wall("Wall", 8);
    for (int i = 0; i < 3; ++i) {
        ArrowScript* arrow = MakeArrow({0, 0, 0}, engine::kIdentity);
        engine::ComponentHooks::TriggerEnter(*arrow, *wall->GetComponent<engine::Collider>());
        engine::ComponentHooks::TriggerEnter(*arrow, *wall->GetComponent<engine::Collider>());
    }
    EXPECT_EQ(impacts_, 3);
}

// A pooled slicing arrow is fired again by physics after it has stuck: it is
// held at its old wall spot every frame all the same.
TEST_F(ArrowTest, StuckArrowIsHeldAgainstPhysicsAndItsParent) {
    engine::Object* carrier = Make("Carrier");
    engine::Object* wall = Wall("Wall", 100);  // out of reach: only the hook below sticks it
    ArrowScript* arrow = MakeArrow({0, 1, 7.5f}, engine::FromEuler({0, 30, 0}));
    arrow->GetObject().SetParent(carrier);
    engine::ComponentHooks::TriggerEnter(*arrow, *wall->GetComponent<engine::Collider>());
    auto* body = arrow->GetComponent<engine::RigidBody>();
    body->IsKinematic = false;
    body->UseGravity = false;
    Step();
    body->SetVelocity({0, 0, 30});
    carrier->transform.SetPosition({5, 0, 0});
    for (int frame = 0; frame < 10; ++frame) {
        Step();
        EXPECT_LT(glm::distance(arrow->GetTransform().Position(), engine::Vec3(0, 1, 7.5f)), 1e-4f);
        EXPECT_LT(
            engine::AngleBetween(arrow->GetTransform().Rotation(), engine::FromEuler({0, 30, 0})),
            1e-2f);
    }
}

// A pooled arrow flies by physics. Stuck, it must not keep its flight's velocity
// (each step would carry it, and what hangs from it, deeper before the frame put
// it back), and what it carried belongs to that flight only.
TEST_F(ArrowTest, APhysicsFlownArrowStopsDeadWhereItSticksAndNumbersItsFlights) {
    engine::Object* wall = Wall("Wall", 100);  // out of reach: only the hook below sticks it
    ArrowScript* arrow = MakeArrow({0, 1, 7.5f}, engine::kIdentity);
    auto* body = arrow->GetComponent<engine::RigidBody>();
    body->IsKinematic = false;
    body->UseGravity = false;
    arrow->Rearm();
    Step();
    body->SetVelocity({0, 0, 40});
    Step();
    const uint32_t flight = arrow->Flight();
    EXPECT_TRUE(arrow->IsOn(flight));
    engine::ComponentHooks::TriggerEnter(*arrow, *wall->GetComponent<engine::Collider>());
    EXPECT_TRUE(body->IsKinematic);
    EXPECT_EQ(body->Velocity(), engine::Vec3(0.0f));
    engine::Vec3 stuck_at = arrow->GetTransform().Position();
    Step(5);
    EXPECT_EQ(arrow->GetTransform().Position(), stuck_at);
    EXPECT_TRUE(arrow->IsOn(flight));  // still the flight that stuck

    arrow->Rearm();
    EXPECT_FALSE(arrow->IsOn(flight));
    EXPECT_TRUE(arrow->IsOn(arrow->Flight()));
    arrow->GetObject().SetActive(false);  // back in its pool
    EXPECT_FALSE(arrow->IsOn(arrow->Flight()));
}

// A frame's flight can carry an arrow deep into a wall or through a thin one; what
// it pins would hang there too. It sticks with its tip just inside the surface
// its line meets, whatever it carries in front of it.
TEST_F(ArrowTest, AStuckArrowGoesBackToWhereItsTipMeetsTheWall) {
    struct Case {
        const char* what;
        float z;         // where the frame left the arrow; the wall's face is at 7.75
        bool carrying;   // a body on the arrow's line just behind it
        float expected;  // where it sticks
    };
    const float tip = 0.4f;
    const float face = 7.75f;
    std::vector<Case> cases{
        {"deep in the wall", 8.1f, false, face + 0.05f - tip},
        {"through the wall", 8.6f, false, face + 0.05f - tip},
        {"carrying a body", 8.6f, true, face + 0.05f - tip},
        {"its tip just short of the face", 7.3f, false, 7.3f},
    };
    engine::Object* wall = Wall("Wall", 8);
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArrowScript* arrow = MakeArrow({x += 1.0f, 1, c.z}, engine::kIdentity);
        arrow->TipOffset = tip;
        if (c.carrying) {
            engine::Object* limb = Make("Limb");
            limb->transform.SetPosition({x, 1, c.z - 0.9f});
            limb->AddComponent<engine::CapsuleCollider>()->Radius = 0.1f;
        }
        Step();
        engine::ComponentHooks::TriggerEnter(*arrow, *wall->GetComponent<engine::Collider>());
        EXPECT_NEAR(arrow->GetTransform().Position().z, c.expected, 1e-4f);
        EXPECT_EQ(arrow->freeze_position, arrow->GetTransform().Position());
        Step(2);
        EXPECT_NEAR(arrow->GetTransform().Position().z, c.expected, 1e-4f);
    }
}

TEST_F(ArrowTest, StickingPlaysTheImpactEffectOnlyWhenAsked) {
    struct Case {
        bool on_impact;
        bool has_effect;
        bool plays;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    engine::Object* wall = Wall("Wall", 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.on_impact) + std::to_string(c.has_effect));
        ArrowScript* arrow = MakeArrow({0, 0, 0}, engine::kIdentity);
        engine::Object* spark = Make("Spark", &arrow->GetObject());
        spark->SetActive(false);
        auto* effect = spark->AddComponent<engine::ParticleEffect>();
        effect->PlayOnEnable = false;
        spark->SetActive(true);
        arrow->ParticleOnImpact = c.on_impact;
        if (c.has_effect) arrow->Particle = effect;
        engine::ComponentHooks::TriggerEnter(*arrow, *wall->GetComponent<engine::Collider>());
        EXPECT_EQ(effect->IsEmitting(), c.plays);
    }
}

// r from -1..3: three in five give (45, 1, 0) and leave the disc as it is;
// 2 gives (-1, 1, 0) and tilts the disc 45 degrees; 3 gives (0, 1, 0) and stands
// it upright.
TEST_F(ArrowTest, SlicingArrowChoosesItsCutAtCreation) {
    struct Outcome {
        float disc_roll;
        bool vertical;
    };
    const std::map<std::vector<float>, Outcome> expected = {
        {{45, 1, 0}, {0, false}}, {{-1, 1, 0}, {45, false}}, {{0, 1, 0}, {90, true}}};
    std::shared_ptr<engine::ObjectTemplate> slicing = World().CreateTemplate("Slicing Arrow");
    {
        engine::Object& root = slicing->Root();
        auto* script = root.AddComponent<ArrowScript>();
        script->Slicing = true;
        // A direction none of the draws gives: a copy still holding it was never set.
        auto* blade = root.AddComponent<engine::SlicingBlade>();
        blade->CuttingDirection = {9.0f, 9.0f, 9.0f};
        script->Slicer = blade;
        engine::Object* disc = slicing->CreateObject("Disc", &root);
        script->Shuriken = disc->AddComponent<RotateShuriken>();
    }
    std::map<std::vector<float>, int> counts;
    const int arrows = 2000;
    for (int i = 0; i < arrows; ++i) {
        engine::Object* copy = World().Instantiate(*slicing, {0, 0, 0}, engine::kIdentity);
        engine::Vec3 d = copy->GetComponent<engine::SlicingBlade>()->CuttingDirection;
        std::vector<float> key{d.x, d.y, d.z};
        auto found = expected.find(key);
        ASSERT_NE(found, expected.end());
        auto* disc = copy->GetComponent<ArrowScript>()->Shuriken.Get();
        EXPECT_NEAR(disc->GetTransform().LocalEulerAngles().z, found->second.disc_roll, 1e-3f);
        EXPECT_EQ(disc->Vertical, found->second.vertical);
        ++counts[key];
        World().Destroy(copy);
    }
    const std::vector<float> slanted{45, 1, 0}, tilted{-1, 1, 0}, upright{0, 1, 0};
    EXPECT_NEAR(counts[slanted] / float(arrows), 0.6f, 0.04f);
    EXPECT_NEAR(counts[tilted] / float(arrows), 0.2f, 0.04f);
    EXPECT_NEAR(counts[upright] / float(arrows), 0.2f, 0.04f);
}

TEST_F(ArrowTest, PlainArrowTouchesNoBladeAndNoRandomness) {
    engine::Random::Seed(7);
    uint32_t untouched = engine::Random::Next();
    engine::Random::Seed(7);
    ArrowScript* arrow = MakeArrow({0, 0, 0}, engine::kIdentity);
    (void)arrow;
    EXPECT_EQ(engine::Random::Next(), untouched);
}

TEST_F(ArrowTest, DiscSpinsUntilItSticks) {
    engine::Object* wall = Wall("Wall", 8);
    ArrowScript* arrow = MakeArrow({0, 0, 0}, engine::kIdentity);
    engine::Object* disc = Make("Disc", &arrow->GetObject());
    arrow->Shuriken = disc->AddComponent<RotateShuriken>();
    Step(4);  // 4 x 900 / 64 = 56.25 degrees
    EXPECT_NEAR(disc->transform.LocalEulerAngles().y, 56.25f, 1e-2f);
    engine::ComponentHooks::TriggerEnter(*arrow, *wall->GetComponent<engine::Collider>());
    EXPECT_TRUE(arrow->Shuriken->StopRotating);
    Step(4);
    EXPECT_NEAR(disc->transform.LocalEulerAngles().y, 56.25f, 1e-2f);
}

// An upright disc spins about its own up axis, which now points sideways.
TEST_F(ArrowTest, UprightDiscSpinsAboutItsOwnUpAxis) {
    engine::Object* disc = Make("Disc");
    disc->transform.SetLocalEulerAngles({0, 0, 90});
    disc->AddComponent<RotateShuriken>()->Vertical = true;
    engine::Vec3 up_before = disc->transform.Up();
    Step(3);
    EXPECT_LT(glm::distance(disc->transform.Up(), up_before), 1e-4f);
    EXPECT_GT(engine::AngleBetween(disc->transform.Rotation(), engine::FromEuler({0, 0, 90})),
              40.0f);
}

class ArrowStuckTest : public WeaponsWorld {
  protected:
    // An arrow flown by physics at `velocity`, heading along +z. It has its
    // speed before its first frame, as a fired arrow does.
    ArrowStuck* PhysicsArrow(engine::Vec3 position, bool kinematic = false,
                             engine::Vec3 velocity = engine::Vec3(0.0f)) {
        engine::Object* arrow = Make("Physics Arrow");
        arrow->transform.SetPosition(position);
        auto* body = arrow->AddComponent<engine::RigidBody>();
        body->IsKinematic = kinematic;
        body->UseGravity = false;
        arrow->AddComponent<engine::BoxCollider>()->Size = {0.05f, 0.05f, 0.5f};
        auto* stuck = arrow->AddComponent<ArrowStuck>();
        stuck->layerMask = -1;
        body->SetVelocity(velocity);
        return stuck;
    }
    static bool Frozen(engine::RigidBody& b) {
        return b.FreezePositionX && b.FreezePositionY && b.FreezePositionZ && b.FreezeRotationX &&
               b.FreezeRotationY && b.FreezeRotationZ;
    }
};

TEST_F(ArrowStuckTest, KinematicArrowSeesNoSpeedAndGivesUp) {
    ArrowStuck* stuck = PhysicsArrow({0, 0, 0}, true);
    Step();
    EXPECT_FALSE(stuck->Enabled());
}

TEST_F(ArrowStuckTest, LookAheadPinsTheArrowIntoWhatItIsAboutToHit) {
    engine::Object* target = Tagged("Target", "Untagged");
    target->transform.SetPosition({0, 0, 6});
    target->GetComponent<engine::BoxCollider>()->Size = {4, 4, 1};
    ArrowStuck* stuck = PhysicsArrow({0, 0, 0}, false, {0, 0, 25});
    for (int frame = 0; frame < 60 && stuck->Enabled(); ++frame)
        Step();
    EXPECT_FALSE(stuck->Enabled());
    EXPECT_EQ(stuck->GetObject().Parent(), target);
    EXPECT_TRUE(Frozen(*stuck->GetComponent<engine::RigidBody>()));
    EXPECT_FALSE(stuck->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_NEAR(stuck->GetTransform().Position().z, 5.5f, 1e-3f);
    EXPECT_EQ(stuck->hit.object, target);
}

TEST_F(ArrowStuckTest, ContactNeverSticksToThePlayer) {
    Physics().SetLayerNames({"Default", "", "", "", "", "", "", "", "Player"});
    struct Case {
        const char* trace;
        const char* tag;
        int layer;
        float speed;
        bool sticks;
    };
    const Case cases[] = {
        {"fast into a crate", "Untagged", 0, 12.0f, true},
        {"fast into the player's tag", "Player", 0, 12.0f, false},
        {"fast into the player's layer", "Untagged", 8, 12.0f, false},
        {"slow into a crate", "Untagged", 0, 4.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        engine::Object* struck = Tagged("Struck", c.tag);
        struck->SetLayer(c.layer);
        struck->transform.SetPosition({0, 50, 0});
        ArrowStuck* stuck = PhysicsArrow({0, 0, 0}, false, {0, c.speed, 0});
        Touch(*stuck, struck, {0.5f, 0.25f, 0.75f});
        EXPECT_EQ(stuck->GetObject().Parent() == struck, c.sticks);
        EXPECT_EQ(Frozen(*stuck->GetComponent<engine::RigidBody>()), c.sticks);
        if (c.sticks) {
            EXPECT_EQ(stuck->GetTransform().Position(), engine::Vec3(0.5f, 0.25f, 0.75f));
        }
        World().Destroy(&stuck->GetObject());
        World().Destroy(struck);
        Step();
    }
}

}  // namespace
}  // namespace game_test
