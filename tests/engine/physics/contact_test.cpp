// What a contact entry says and to whom it goes: the struck object, the colliders
// and bodies of both sides, normals, relative velocity and impulse.

#include <gmock/gmock.h>

#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::Heard;
using physics_testing::Log;
using physics_testing::PhysicsTest;

struct Delivery {
    std::string self;
    std::string this_collider;
    std::string other;
    std::string struck;
    friend bool operator==(const Delivery&, const Delivery&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Delivery& d) {
        return out << d.self << " (this " << d.this_collider << ", other " << d.other << ", struck "
                   << d.struck << ")";
    }
};

std::vector<Delivery> Contacts() {
    std::vector<Delivery> found;
    for (const Heard& heard : Log())
        if (heard.kind == "contact")
            found.push_back({heard.self, heard.this_collider, heard.other, heard.struck});
    return found;
}

class ContactTest : public PhysicsTest {
  protected:
    // An enemy body whose only collider is on its child "Arm", dropped from above the
    // origin.
    Object* DropEnemy() {
        Object* enemy = Make("Enemy");
        enemy->transform.SetPosition({0, 1.2f, 0});
        Dynamic(enemy);
        Listen(enemy);
        Object* arm = Make("Arm", enemy);
        arm->transform.SetLocalPosition({0, -0.5f, 0});
        arm->AddComponent<BoxCollider>()->Size = {0.4f, 0.4f, 0.4f};
        Listen(arm);
        return enemy;
    }
};

// The struck object is the other side's body object when it has a body, else the
// other collider's object; a side's hooks go to the collider's object and then to
// its body's object.
TEST_F(ContactTest, StruckObjectIsTheOtherBodysObjectElseTheCollidersObject) {
    struct Case {
        const char* trace;
        bool ground_on_platform;  // the ground collider sits on a child of a kinematic body
        std::vector<Delivery> expected;
    };
    std::vector<Case> cases{
        {"static ground",
         false,
         {{"Ground", "Ground", "Arm", "Enemy"},
          {"Arm", "Arm", "Ground", "Ground"},
          {"Enemy", "Arm", "Ground", "Ground"}}},
        {"ground on a kinematic platform",
         true,
         {{"Ground", "Ground", "Arm", "Enemy"},
          {"Platform", "Ground", "Arm", "Enemy"},
          {"Arm", "Arm", "Ground", "Platform"},
          {"Enemy", "Arm", "Ground", "Platform"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        UseFrameSeconds(0.02);
        Log().clear();
        Object* platform = nullptr;
        if (c.ground_on_platform) {
            platform = Make("Platform");
            Kinematic(platform);
            Listen(platform);
        }
        Object* ground = Make("Ground", platform);
        ground->transform.SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->Size = {10, 1, 10};
        Listen(ground);
        DropEnemy();
        Steps(60);
        EXPECT_THAT(Contacts(), testing::ElementsAreArray(c.expected));
    }
}

TEST_F(ContactTest, AContactBetweenTwoBodiesNamesBothBodies) {
    Physics().SetGravity(Vec3(0.0f));
    Object* a = Sphere("A", {0, 0, 0});
    Dynamic(a, false);
    Listen(a);
    Object* b = Sphere("B", {3, 0, 0});
    Dynamic(b, false)->SetVelocity({-5, 0, 0});
    Listen(b);
    Steps(40);
    ASSERT_EQ(Log().size(), 2u);
    const Contact& seen_by_a = Log()[0].contact;
    EXPECT_EQ(seen_by_a.this_body, a->GetComponent<RigidBody>());
    EXPECT_EQ(seen_by_a.other_body, b->GetComponent<RigidBody>());
    EXPECT_EQ(seen_by_a.struck_object, b);
    const Contact& seen_by_b = Log()[1].contact;
    EXPECT_EQ(seen_by_b.this_body, b->GetComponent<RigidBody>());
    EXPECT_EQ(seen_by_b.struck_object, a);
}

// A ball thrown down at 5 m/s onto a static floor, without gravity.
TEST_F(ContactTest, NormalsVelocityAndImpulseAreSeenFromEachSide) {
    Physics().SetGravity(Vec3(0.0f));
    Object* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    Listen(floor);
    Object* ball = Sphere("Ball", {0, 2, 0}, 0.5f);
    Dynamic(ball, false)->SetVelocity({0, -5, 0});
    Listen(ball);
    Steps(40);
    ASSERT_EQ(Log().size(), 2u);
    const Heard& floor_side = Log()[0];
    const Heard& ball_side = Log()[1];
    ASSERT_EQ(floor_side.self, "Floor");
    ASSERT_EQ(ball_side.self, "Ball");

    const Contact& c = ball_side.contact;
    ASSERT_GE(c.point_count, 1);
    for (const ContactPoint& point : c.Points()) {
        EXPECT_NEAR(point.normal.y, 1.0f, 1e-3f);  // from the floor towards the ball
        EXPECT_NEAR(point.point.y, 0.0f, 0.1f);
        EXPECT_LE(point.separation, 0.01f);
    }
    EXPECT_NEAR(c.relative_velocity.y, -5.0f, 1e-4f);
    EXPECT_GT(c.impulse.y, 0.0f);  // the floor pushes the ball up

    const Contact& f = floor_side.contact;
    ASSERT_EQ(f.point_count, c.point_count);
    EXPECT_NEAR(f.points[0].normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(f.relative_velocity.y, 5.0f, 1e-4f);
    EXPECT_NEAR(f.impulse.y, -c.impulse.y, 1e-5f);
    EXPECT_EQ(f.this_body, nullptr);
}

// Resting on the floor for seconds: one entry, not one per jitter of the contact.
TEST_F(ContactTest, ARestingContactIsReportedOnce) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    for (int i = 0; i < 4; ++i) {
        Object* box = Box("Crate", {i * 2.0f - 3.0f, 0.6f + 0.1f * i, 0}, Vec3(1.0f));
        Dynamic(box);
        Listen(box);
    }
    Object* ball = Sphere("Ball", {0, 0.55f, 3}, 0.5f);
    Dynamic(ball);
    Listen(ball);
    Steps(300);
    EXPECT_EQ(Log().size(), 5u);
}

// Contacts at rest: a crate asleep on the floor is not read step after step, yet
// it must say again what it would have said had it been: nothing while it stays,
// and a new entry once the contact has really ended and begins again.
class RestingContactTest : public ContactTest {
  protected:
    // A crate on a floor, both listened to, stepped until the crate sleeps; the
    // log is cleared.
    void SetUp() override {
        floor_ = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
        Listen(floor_);
        crate_ = Box("Crate", {0, 0.55f, 0});
        crate_body_ = Dynamic(crate_);
        Listen(crate_);
        SleepCrate();
        ASSERT_EQ(Contacts().size(), 2u);
        Log().clear();
    }

    void SleepCrate() {
        for (int guard = 0; guard < 600 && !crate_body_->IsSleeping(); ++guard)
            Steps(1);
        ASSERT_TRUE(crate_body_->IsSleeping());
    }

    std::vector<std::string> CrateFloorContacts() {
        std::vector<std::string> found;
        for (const Delivery& d : Contacts())
            if ((d.self == "Crate" && d.other == "Floor") ||
                (d.self == "Floor" && d.other == "Crate"))
                found.push_back(d.self);
        return found;
    }

    Object* floor_ = nullptr;
    Object* crate_ = nullptr;
    RigidBody* crate_body_ = nullptr;
};

TEST_F(RestingContactTest, ACrateAsleepThenWokenWhereItLiesIsNotEnteredAgain) {
    Steps(100);
    EXPECT_TRUE(crate_body_->IsSleeping());
    crate_body_->WakeUp();
    Steps(5);
    ASSERT_FALSE(crate_body_->IsSleeping());
    crate_body_->Sleep();
    Steps(5);
    crate_body_->WakeUp();
    Steps(5);
    EXPECT_THAT(CrateFloorContacts(), testing::IsEmpty());
}

// A ball lands on the sleeping crate: the crate wakes, touches the ball for the
// first time and still lies on the floor it never left.
TEST_F(RestingContactTest, ABallWakingTheCrateIsTheOnlyNewContact) {
    Object* ball = Sphere("Ball", {0, 1.6f, 0}, 0.3f);
    Dynamic(ball);
    Listen(ball);
    Steps(60);
    EXPECT_THAT(Contacts(),
                testing::UnorderedElementsAre(Delivery{"Crate", "Crate", "Ball", "Ball"},
                                              Delivery{"Ball", "Ball", "Crate", "Crate"}));
}

// The contact ends while the crate is not read (lifted away while it sleeps, or
// the floor moved from under it and back): touching again is a new entry.
struct EndedRest {
    const char* name;
    void (*end)(Object* floor, Object* crate, RigidBody* crate_body);
};

class RestingContactEndTest : public RestingContactTest,
                              public testing::WithParamInterface<EndedRest> {};

TEST_P(RestingContactEndTest, TouchingAgainIsANewEntry) {
    GetParam().end(floor_, crate_, crate_body_);
    Steps(40);
    EXPECT_THAT(CrateFloorContacts(), testing::UnorderedElementsAre("Crate", "Floor"));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RestingContactEndTest,
    testing::Values(
        // Teleported up: it wakes, leaves the floor and falls back on it.
        EndedRest{"LiftedAndDropped",
                  [](Object*, Object* crate, RigidBody*) {
                      crate->transform.SetPosition({0, 2.0f, 0});
                  }},
        // The floor goes away and comes back while the crate sleeps on (it is
        // not woken by a static collider moving); woken, it touches the floor anew.
        EndedRest{"FloorMovedAwayAndBack",
                  [](Object* floor, Object* crate, RigidBody* crate_body) {
                      PhysicsWorld& physics = crate->GetWorld().System<PhysicsWorld>();
                      floor->transform.SetPosition({0, -50.0f, 0});
                      for (uint64_t end = physics.StepCount() + 30; physics.StepCount() < end;)
                          crate->GetWorld().Frame();
                      EXPECT_TRUE(crate_body->IsSleeping());
                      floor->transform.SetPosition({0, -0.5f, 0});
                      crate->GetWorld().Frame();
                      crate_body->WakeUp();
                  }}),
    [](const testing::TestParamInfo<EndedRest>& info) { return info.param.name; });

// Bullets at 150 m/s against 0.1 m walls, one per starting offset across a step's
// travel (3 m), side by side in one world.
class ThinWallTest : public PhysicsTest {
  protected:
    static constexpr int kLanes = 30;
    static constexpr float kSpeed = 150.0f;

    // The number of lanes whose bullet ends up beyond its wall without a contact.
    int Tunnelled(CollisionDetection mode) {
        Physics().SetGravity(Vec3(0.0f));
        std::vector<Object*> bullets;
        for (int lane = 0; lane < kLanes; ++lane) {
            float z = lane * 5.0f;
            float wall_x = 20.0f + lane * (3.0f / kLanes);
            Box("Wall " + std::to_string(lane), {wall_x, 0, z}, {0.1f, 2, 2});
            Object* bullet = Sphere("Bullet " + std::to_string(lane), {0, 0, z}, 0.05f);
            RigidBody* body = Dynamic(bullet, false);
            body->CollisionDetectionMode = mode;
            body->Mass = 0.01f;
            Listen(bullet);
            bullets.push_back(bullet);
        }
        Steps(1);
        for (Object* bullet : bullets)
            bullet->GetComponent<RigidBody>()->SetVelocity({kSpeed, 0, 0});
        Steps(20);
        int tunnelled = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            std::string name = "Bullet " + std::to_string(lane);
            bool hit = std::any_of(Log().begin(), Log().end(), [&](const Heard& heard) {
                return heard.self == name && heard.kind == "contact";
            });
            float wall_x = 20.0f + lane * (3.0f / kLanes);
            bool beyond = bullets[lane]->transform.Position().x > wall_x;
            if (!hit && beyond) ++tunnelled;
            if (mode == CollisionDetection::Continuous) {
                EXPECT_TRUE(hit) << name;
                EXPECT_FALSE(beyond) << name;
            }
        }
        return tunnelled;
    }
};

TEST_F(ThinWallTest, ContinuousBulletsNeverPassAThinWall) {
    EXPECT_EQ(Tunnelled(CollisionDetection::Continuous), 0);
}

// The same scene without continuous detection tunnels: the walls are a real test.
TEST_F(ThinWallTest, DiscreteBulletsPassThinWalls) {
    EXPECT_GT(Tunnelled(CollisionDetection::Discrete), kLanes / 2);
}

}  // namespace
}  // namespace engine
