// Bullets: the impact effect chosen by the struck object's tag, effects once or
// on every contact, and switching off 0.2 s of game time after a contact.

#include "game/weapons/bullet_script.hpp"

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
