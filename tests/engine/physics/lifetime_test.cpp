// Bodies and colliders leaving and rejoining the simulation: deactivation,
// reactivation, disabling and destruction, also from inside contact and trigger
// hooks.

#include <gmock/gmock.h>

#include "engine/physics/physics_types.hpp"
#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::Lines;
using physics_testing::Log;
using physics_testing::PhysicsTest;
using testing::ElementsAre;

enum class Reaction { DeactivateOther, DestroyOther, DeactivateSelf, DestroySelf };

// Does something drastic to the other side, or to itself, on every contact and
// trigger entry.
class Wrecker : public Component {
  public:
    Reaction reaction = Reaction::DeactivateOther;

  protected:
    void OnContact(const Contact& contact) override { React(*contact.struck_object); }
    void OnTriggerEnter(Collider& other) override { React(other.GetObject()); }

  private:
    void React(Object& other) {
        switch (reaction) {
            case Reaction::DeactivateOther:
                other.SetActive(false);
                break;
            case Reaction::DestroyOther:
                GetObject().GetWorld().Destroy(&other);
                break;
            case Reaction::DeactivateSelf:
                GetObject().SetActive(false);
                break;
            case Reaction::DestroySelf:
                GetObject().GetWorld().Destroy(&GetObject());
                break;
        }
    }
};

class LifetimeTest : public PhysicsTest {
  protected:
    LifetimeTest() { UseFrameSeconds(0.02); }

    // Three balls landing on the floor in the same step.
    std::vector<Object*> DropBalls() {
        std::vector<Object*> balls;
        for (int i = 0; i < 3; ++i) {
            Object* ball = Sphere("Ball " + std::to_string(i), {i * 2.0f - 2.0f, 0.6f, 0}, 0.5f);
            Dynamic(ball);
            Listen(ball);
            balls.push_back(ball);
        }
        return balls;
    }
};

// Whatever the first side's hook does to either side, both sides hear every
// contact the step found: the three balls land in one step, so each pair is
// heard from both ends, and only later steps see what the hooks did.
TEST_F(LifetimeTest, HooksMayDeactivateOrDestroyEitherSide) {
    struct Case {
        const char* what;
        Reaction reaction;
        bool on_floor;  // the wrecker sits on the floor, else on each ball
        std::size_t bodies_left;
    };
    const Case cases[] = {
        {"floor deactivates each ball it touches", Reaction::DeactivateOther, true, 0},
        {"floor destroys each ball", Reaction::DestroyOther, true, 0},
        {"the floor deactivates itself at the first ball", Reaction::DeactivateSelf, true, 3},
        {"each ball deactivates the floor", Reaction::DeactivateOther, false, 3},
        {"each ball destroys itself", Reaction::DestroySelf, false, 0},
    };
    const std::vector<std::string> heard{"Floor:contact:Ball 0", "Ball 0:contact:Floor",
                                         "Floor:contact:Ball 1", "Ball 1:contact:Floor",
                                         "Floor:contact:Ball 2", "Ball 2:contact:Floor"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseFrameSeconds(0.02);
        Log().clear();
        Object* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
        Listen(floor);
        if (c.on_floor) floor->AddComponent<Wrecker>()->reaction = c.reaction;
        for (Object* ball : DropBalls())
            if (!c.on_floor) ball->AddComponent<Wrecker>()->reaction = c.reaction;
        Steps(30);
        EXPECT_THAT(Lines(), testing::ElementsAreArray(heard));
        EXPECT_EQ(Physics().BodyCount(), c.bodies_left);
    }
}

// A zone that switches itself off at its first visitor still hears the other
// entries of that step (all three enter together), then nothing more.
TEST_F(LifetimeTest, ATriggerDeactivatedByItsFirstVisitorHearsTheRestOfItsStep) {
    Physics().SetGravity(Vec3(0.0f));
    Object* zone = Box("Zone", {0, 0, 0}, {6, 1, 1});
    zone->GetComponent<BoxCollider>()->IsTrigger = true;
    Listen(zone);
    zone->AddComponent<Wrecker>()->reaction = Reaction::DeactivateSelf;
    std::vector<Object*> visitors;
    for (int i = 0; i < 3; ++i) {
        Object* visitor = Sphere("Visitor " + std::to_string(i), {i * 2.0f - 2.0f, 5, 0}, 0.3f);
        Kinematic(visitor);
        Listen(visitor);
        visitors.push_back(visitor);
    }
    Steps(1);
    for (Object* visitor : visitors)
        visitor->transform.SetPosition(visitor->transform.Position() - Vec3(0, 5, 0));
    Steps(3);
    EXPECT_THAT(Lines(), ElementsAre("Zone:enter:Visitor 0", "Visitor 0:enter:Zone",
                                     "Zone:enter:Visitor 1", "Visitor 1:enter:Zone",
                                     "Zone:enter:Visitor 2", "Visitor 2:enter:Zone"));
    EXPECT_FALSE(zone->ActiveSelf());
    EXPECT_EQ(Physics().ColliderCount(), 3u);

    // Back: the visitors inside are entries again. The zone joined the simulation
    // after them this time, so their sides come first.
    Log().clear();
    zone->GetComponent<Wrecker>()->SetEnabled(false);
    zone->SetActive(true);
    Steps(2);
    EXPECT_THAT(Lines(), ElementsAre("Visitor 0:enter:Zone", "Zone:enter:Visitor 0",
                                     "Visitor 1:enter:Zone", "Zone:enter:Visitor 1",
                                     "Visitor 2:enter:Zone", "Zone:enter:Visitor 2"));
}

TEST_F(LifetimeTest, AReactivatedBodyStartsAgainWhereItsTransformIs) {
    Object* ball = Sphere("Ball", {0, 10, 0});
    RigidBody* body = Dynamic(ball);
    Steps(20);
    EXPECT_LT(body->Velocity().y, -3.0f);
    ball->SetActive(false);
    EXPECT_EQ(Physics().BodyCount(), 0u);
    EXPECT_FALSE(body->InSimulation());
    EXPECT_FALSE(ball->GetComponent<SphereCollider>()->InSimulation());
    // Another body takes its place in the simulation; this one still reads as out.
    RigidBody* other = Dynamic(Sphere("Other", {20, 0, 0}));
    other->SetVelocity({0, 7, 0});
    EXPECT_EQ(body->Velocity(), Vec3(0.0f));
    body->SetVelocity({1, 1, 1});  // ignored
    EXPECT_EQ(other->Velocity(), Vec3(0, 7, 0));
    ball->transform.SetPosition({5, 20, 0});
    Steps(5);
    EXPECT_EQ(ball->transform.Position(), Vec3(5, 20, 0));
    ball->SetActive(true);
    EXPECT_EQ(Physics().BodyCount(), 2u);
    EXPECT_EQ(body->Velocity(), Vec3(0.0f));
    Steps(1);
    EXPECT_NEAR(ball->transform.Position().x, 5.0f, 1e-6f);
    EXPECT_NEAR(ball->transform.Position().y, 20.0f, 0.01f);
}

// A pooled projectile: fired at a wall, switched off on impact, put back and
// fired again, over and over; what changed while it was off counts when it is
// back (its size, whether it is kinematic), and each shot strikes the wall once.
TEST_F(LifetimeTest, ABodySwitchedOffAndOnOverAndOverIsAsNewEachTime) {
    UseFrameSeconds(0.02);
    Physics().SetGravity(Vec3(0.0f));
    Box("Wall", {10, 0, 0}, {1, 10, 10});
    Object* shot = Sphere("Shot", {0, 0, 0}, 0.1f);
    RigidBody* body = Dynamic(shot, false);
    Listen(shot);
    struct Round {
        float radius;
        bool kinematic;
        bool strikes;
    };
    for (Round round : {Round{0.1f, false, true}, Round{0.4f, false, true},
                        Round{0.4f, true, false}, Round{0.1f, false, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "radius " << round.radius << ", kinematic " << round.kinematic);
        shot->SetActive(false);
        shot->transform.SetPosition({0, 0, 0});
        shot->GetComponent<SphereCollider>()->Radius = round.radius;
        body->IsKinematic = round.kinematic;
        Steps(1);
        physics_testing::Log().clear();
        shot->SetActive(true);
        EXPECT_EQ(body->Velocity(), Vec3(0.0f));
        body->SetVelocity({20, 0, 0});
        Steps(40);
        if (!round.strikes) {
            EXPECT_TRUE(Lines().empty());
            continue;
        }
        EXPECT_THAT(Lines(), ElementsAre("Shot:contact:Wall"));
        // Stopped by the wall at its own size: its centre a radius short of the face.
        EXPECT_NEAR(shot->transform.Position().x, 9.5f - round.radius, 0.05f);
    }
}

// More bodies switched off at once than the simulation keeps for reuse: every
// one of them comes back whole.
TEST_F(LifetimeTest, ManyBodiesSwitchedOffTogetherAllComeBack) {
    UseFrameSeconds(0.02);
    std::vector<Object*> balls;
    for (int i = 0; i < 150; ++i) {
        balls.push_back(Sphere("Ball", {i * 2.0f, 10, 0}, 0.2f));
        Dynamic(balls.back());
    }
    Steps(2);
    for (Object* ball : balls)
        ball->SetActive(false);
    Steps(2);
    for (Object* ball : balls)
        ball->SetActive(true);
    EXPECT_EQ(Physics().BodyCount(), 150u);
    Steps(25);  // half a second of falling
    for (Object* ball : balls)
        EXPECT_LT(ball->transform.Position().y, 9.0f) << ball->transform.Position().x;
}

TEST_F(LifetimeTest, ADeactivatedParentTakesItsBodysChildCollidersAlong) {
    Object* enemy = Make("Enemy");
    enemy->transform.SetPosition({0, 0, 0});
    Kinematic(enemy);
    Object* arm = Box("Arm", {0, 0, 0});
    arm->SetParent(enemy);
    Object* head = Box("Head", {0, 2, 0});
    head->SetParent(enemy);
    ASSERT_TRUE(Physics().Raycast({-5, 2, 0}, kRight));
    enemy->SetActive(false);
    EXPECT_EQ(Physics().ColliderCount(), 0u);
    EXPECT_FALSE(Physics().Raycast({-5, 2, 0}, kRight));
    enemy->transform.SetPosition({0, 10, 0});
    enemy->SetActive(true);
    std::optional<RaycastHit> hit = Physics().Raycast({-5, 12, 0}, kRight);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, head);
    EXPECT_EQ(hit->body, enemy->GetComponent<RigidBody>());
}

// Without its body, a collider is static; with its collider disabled, a body has
// no shape.
TEST_F(LifetimeTest, DisablingOrDestroyingOneComponentRebuildsTheRest) {
    Object* crate = Box("Crate", {0, 0, 0});
    RigidBody* body = Dynamic(crate, false);
    auto* collider = crate->GetComponent<BoxCollider>();
    ASSERT_EQ(Physics().Raycast({-5, 0, 0}, kRight)->body, body);

    collider->SetEnabled(false);
    EXPECT_FALSE(Physics().Raycast({-5, 0, 0}, kRight));
    collider->SetEnabled(true);
    EXPECT_EQ(Physics().Raycast({-5, 0, 0}, kRight)->body, body);

    World().Destroy(body);
    Step();
    EXPECT_EQ(Physics().BodyCount(), 0u);
    std::optional<RaycastHit> hit = Physics().Raycast({-5, 0, 0}, kRight);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, nullptr);
    EXPECT_EQ(collider->AttachedBody(), nullptr);

    World().Destroy(crate);
    Step();
    EXPECT_EQ(Physics().ColliderCount(), 0u);
    EXPECT_FALSE(Physics().Raycast({-5, 0, 0}, kRight));
}

// Copies of a template share nothing with each other or with the template.
TEST_F(LifetimeTest, TemplateCopiesJoinTheSimulationOnTheirOwn) {
    auto prefab = World().CreateTemplate("Crate");
    prefab->Root().AddComponent<BoxCollider>();
    prefab->Root().AddComponent<RigidBody>()->UseGravity = false;
    Object* first = World().Instantiate(*prefab, {0, 0, 0}, kIdentity);
    Object* second = World().Instantiate(*prefab, {0, 5, 0}, kIdentity);
    Steps(1);
    EXPECT_EQ(Physics().BodyCount(), 2u);
    EXPECT_EQ(Physics().Raycast({-5, 0, 0}, kRight)->object, first);
    EXPECT_EQ(Physics().Raycast({-5, 5, 0}, kRight)->object, second);
}

// The one list the data registry registers from: every type, under the name data
// files use.
TEST(PhysicsComponentTypesTest, ListsEveryTypeUnderItsName) {
    std::vector<std::string> names;
    PhysicsComponentTypes::ForEach(
        [&]<class T>() { names.push_back(ComponentTypes::Get<T>().name); });
    EXPECT_THAT(names, ElementsAre("RigidBody", "BoxCollider", "SphereCollider", "CapsuleCollider",
                                   "CharacterJoint", "FixedJoint"));
}

}  // namespace
}  // namespace engine
