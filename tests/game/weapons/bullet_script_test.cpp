// Bullets: the impact effect chosen by the struck object's tag, effects once or
// on every contact, and switching off 0.2 s of game time after a contact.

#include "game/weapons/bullet_script.hpp"

#include "engine/core/object_pool.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/weapons/impact_mark.hpp"

#include "weapons_fixture.hpp"

namespace game_test {
namespace {

class BulletTest : public WeaponsWorld {
  protected:
    BulletTest() {
        Make("Ground");  // keeps the scene's root list non-empty and ordered
        bullet_ = Make("Bullet");
        bullet_->SetTag("Bullet");
        bullet_->AddComponent<engine::SphereCollider>()->Radius = 0.05f;
        script_ = bullet_->AddComponent<BulletScript>();
        script_->Particle = NamedTemplate("Dust");
        script_->ParticleEnemy = NamedTemplate("Blood");
        Step();
    }

    void Strike(const std::string& tag) { Touch(*script_, Tagged("Struck " + tag, tag)); }
    std::string Effects() const {
        return "dust=" + std::to_string(CountRoots("Dust")) +
               " blood=" + std::to_string(CountRoots("Blood"));
    }
    void Restart() {
        bullet_->SetActive(false);
        bullet_->SetActive(true);
    }

    engine::Object* bullet_ = nullptr;
    BulletScript* script_ = nullptr;
};

TEST_F(BulletTest, StruckTagChoosesTheEffect) {
    struct Case {
        const char* tag;
        const char* effects;
    };
    const Case cases[] = {
        {"Enemy", "dust=0 blood=1"},    {"Bullet", "dust=0 blood=1"}, {"Wall", "dust=1 blood=0"},
        {"Untagged", "dust=1 blood=0"}, {"Barrel", "dust=1 blood=0"}, {"Player", "dust=1 blood=0"},
    };
    script_->ParticleEveryHit = true;
    int dust = 0;
    int blood = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        int dust_before = CountRoots("Dust");
        int blood_before = CountRoots("Blood");
        Strike(c.tag);
        dust += CountRoots("Dust") - dust_before;
        blood += CountRoots("Blood") - blood_before;
        EXPECT_EQ("dust=" + std::to_string(CountRoots("Dust") - dust_before) +
                      " blood=" + std::to_string(CountRoots("Blood") - blood_before),
                  c.effects);
    }
    EXPECT_EQ(dust + blood, 6);
}

// The effect appears where the bullet is, unrotated and unparented, whatever the
// bullet's own rotation.
TEST_F(BulletTest, EffectSitsAtTheBulletUnrotated) {
    bullet_->transform.SetPositionAndRotation({1, 2, 3}, engine::FromEuler({10, 20, 30}));
    Strike("Wall");
    engine::Object* dust = World().FindObject("Dust");
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->Parent(), nullptr);
    EXPECT_FLOAT_EQ(glm::distance(dust->transform.Position(), engine::Vec3(1, 2, 3)), 0.0f);
    EXPECT_FLOAT_EQ(engine::AngleBetween(dust->transform.Rotation(), engine::kIdentity), 0.0f);
}

TEST_F(BulletTest, OneEffectPerSwitchOnUnlessEveryHit) {
    struct Case {
        bool every_hit;
        const char* after_wall_then_enemy;
        const char* after_restart_and_enemy;
    };
    const Case cases[] = {
        {false, "dust=1 blood=0", "dust=1 blood=1"},
        {true, "dust=1 blood=1", "dust=1 blood=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.every_hit ? "every hit" : "first hit only");
        for (engine::Object* root : World().ActiveScene().Roots())
            if (root->Name() == "Dust" || root->Name() == "Blood") World().Destroy(root);
        Step();
        Restart();
        script_->ParticleEveryHit = c.every_hit;
        Strike("Wall");
        Strike("Enemy");
        EXPECT_EQ(Effects(), c.after_wall_then_enemy);
        Restart();
        Strike("Enemy");
        EXPECT_EQ(Effects(), c.after_restart_and_enemy);
    }
}

// 0.2 s of game time: 12.8 frames of 1/64 s at scale 1, 25.6 at 0.5, 51.2 at 0.25.
TEST_F(BulletTest, SwitchesOffAfterPointTwoSecondsOfScaledTime) {
    struct Case {
        float time_scale;
        int frames_still_on;
    };
    for (const Case c : {Case{1.0f, 12}, Case{0.5f, 25}, Case{0.25f, 51}}) {
        SCOPED_TRACE(c.time_scale);
        Restart();
        World().GetTime().SetTimeScale(c.time_scale);
        Strike("Wall");
        Step(c.frames_still_on);
        EXPECT_TRUE(bullet_->ActiveSelf());
        Step();
        EXPECT_FALSE(bullet_->ActiveSelf());
    }
}

TEST_F(BulletTest, DeactivationCancelsPendingSwitchOffs) {
    Strike("Wall");
    Step(4);
    Strike("Enemy");  // a second switch-off, due four frames after the first
    Step(4);
    Restart();
    Step(40);
    EXPECT_TRUE(bullet_->ActiveSelf());
    EXPECT_EQ(script_->RunningRoutineCount(), 0u);
}

// An enemy limb may switch the bullet off inside the contact: the effect still
// shows, and nothing is left to switch it off again once it is back in the pool.
TEST_F(BulletTest, ContactWhileAlreadyOffShowsEffectOnly) {
    bullet_->SetActive(false);
    Strike("Enemy");
    EXPECT_EQ(Effects(), "dust=0 blood=1");
    EXPECT_EQ(script_->RunningRoutineCount(), 0u);
    bullet_->SetActive(true);
    Step(20);
    EXPECT_TRUE(bullet_->ActiveSelf());
}

TEST_F(BulletTest, ContactClearsStabilizedRotation) {
    script_->StabilizeRotation();
    EXPECT_TRUE(script_->RotationStabilized);
    EXPECT_EQ(script_->CurrentTransform.Get(), bullet_);
    Strike("Wall");
    EXPECT_FALSE(script_->RotationStabilized);
}

// Marks: a hole on a surface that does not move, facing out of it; none on a
// body that physics moves; blood on the wall behind a struck enemy; at most
// MaxMarks of each at once.
TEST_F(BulletTest, MarksLieOnStillSurfacesAndBehindStruckEnemies) {
    script_->ParticleEveryHit = true;
    script_->Mark = NamedTemplate("Hole");
    script_->BloodMark = NamedTemplate("Splat");
    script_->MaxMarks = 2;
    engine::Object* wall = Tagged("Back", "Wall");
    wall->transform.SetPosition({0, 1, 10});
    wall->GetComponent<engine::BoxCollider>()->Size = {6, 6, 0.2f};
    Step();  // the wall's collider joins the physics world
    auto strike = [&](engine::Object* struck, engine::Vec3 point, engine::Vec3 normal) {
        engine::Contact contact;
        contact.struck_object = struck;
        contact.this_collider = bullet_->GetComponent<engine::Collider>();
        contact.other_collider = struck->GetComponent<engine::Collider>();
        contact.other_body = struck->GetComponent<engine::RigidBody>();
        contact.relative_velocity = {0, 0, 40};
        contact.points[0] = {point, normal};
        contact.point_count = 1;
        engine::ComponentHooks::Contact(*script_, contact);
    };
    strike(wall, {0.5f, 1, 9.9f}, {0, 0, -1});
    ASSERT_EQ(CountRoots("Hole"), 1);
    engine::Object* hole = nullptr;
    for (engine::Object* root : World().ActiveScene().Roots())
        if (root->Name() == "Hole") hole = root;
    EXPECT_LT(glm::distance(hole->transform.Position(), engine::Vec3(0.5f, 1, 9.89f)), 1e-4f);
    EXPECT_GT(glm::dot(hole->transform.Rotation() * -engine::kForward, engine::Vec3(0, 0, -1)),
              0.999f);

    engine::Object* crate = Tagged("Crate", "Untagged");
    crate->AddComponent<engine::RigidBody>();
    strike(crate, {0, 0, 3}, {0, 0, -1});
    EXPECT_EQ(CountRoots("Hole"), 1);

    engine::Object* enemy = Tagged("Enemy Body", "Enemy");
    enemy->transform.SetPosition({0, 1, 5});
    strike(enemy, {0, 1, 4.8f}, {0, 0, -1});
    EXPECT_EQ(CountRoots("Splat"), 1);
    EXPECT_EQ(CountRoots("Hole"), 1);

    strike(wall, {-0.5f, 1, 9.9f}, {0, 0, -1});
    strike(wall, {-1.5f, 1, 9.9f}, {0, 0, -1});
    EXPECT_EQ(CountRoots("Hole"), 2);  // the first hole moved to the third place
    EXPECT_LT(glm::distance(hole->transform.Position(), engine::Vec3(-1.5f, 1, 9.89f)), 1e-4f);
}

// A mark fades over its last FadeSeconds and then goes back to its pool.
TEST_F(BulletTest, AMarkFadesAndGoesBackToItsPool) {
    auto mark = World().CreateTemplate("Mark");
    auto* look = mark->CreateObject("Look", &mark->Root());
    look->AddComponent<engine::MeshRenderer>()->Color = {0, 0, 0, 0.8f};
    auto* fading = mark->Root().AddComponent<ImpactMark>();
    fading->Lifetime = 1.0f;
    fading->FadeSeconds = 0.5f;
    engine::ObjectPools& pools = engine::ObjectPools::Of(World());
    engine::Object* copy = pools.TakeCapped(mark, {0, 0, 0}, engine::kIdentity, 4);
    auto* renderer = copy->FindChild("Look")->GetComponent<engine::MeshRenderer>();
    Step(48);  // 0.75 s: half way through the fade
    EXPECT_NEAR(renderer->Color.a, 0.4f, 0.03f);
    Step(20);
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(pools.FreeCount(*mark), 1u);
    // Taken again, it shows at full strength.
    EXPECT_EQ(pools.TakeCapped(mark, {1, 0, 0}, engine::kIdentity, 4), copy);
    EXPECT_FLOAT_EQ(renderer->Color.a, 0.8f);
}

// Through the physics layer: a fired bullet meets a wall, shows the wall effect
// and goes back to the pool.
TEST_F(BulletTest, FlyingIntoAWallEndsSwitchedOff) {
    Restart();
    bullet_->transform.SetPosition({0, 5, 0});
    auto* body = bullet_->AddComponent<engine::RigidBody>();
    body->UseGravity = false;
    body->CollisionDetectionMode = engine::CollisionDetection::Continuous;
    engine::Object* wall = Tagged("Wall", "Wall");
    wall->transform.SetPosition({0, 5, 4});
    wall->GetComponent<engine::BoxCollider>()->Size = {4, 4, 0.2f};
    Step();
    body->SetVelocity({0, 0, 40});
    int frame = 0;
    while (bullet_->ActiveSelf() && frame < 120) {
        Step();
        ++frame;
    }
    EXPECT_FALSE(bullet_->ActiveSelf());
    EXPECT_EQ(Effects(), "dust=1 blood=0");
    EXPECT_GT(frame, 12);
}

}  // namespace
}  // namespace game_test
