// Transforms and the simulation: poses written back parents first, kinematic
// bodies and static colliders following their transforms, teleports, colliders
// following moved children and scale.

#include <gmock/gmock.h>

#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::PhysicsTest;

class SyncTest : public PhysicsTest {
  protected:
    SyncTest() {
        UseFrameSeconds(0.02);
        Physics().SetGravity(Vec3(0.0f));
    }
};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Three free bodies nested in one another, each flying and spinning its own way:
// each must end where its own motion took it, whatever its parent did.
TEST_F(SyncTest, NestedBodiesEndWhereTheirOwnMotionTookThem) {
    Object* grandparent = Sphere("Grandparent", {0, 0, 0}, 0.2f);
    Object* parent = Sphere("Parent", {0, 5, 0}, 0.2f);
    parent->SetParent(grandparent);
    Object* child = Sphere("Child", {0, 10, 0}, 0.2f);
    child->SetParent(parent);
    // Deepest first, so that registration order alone would write children first.
    std::vector<std::pair<Object*, Vec3>> bodies{
        {child, {0, 0, 2}}, {parent, {0, 1, 0}}, {grandparent, {3, 0, 0}}};
    for (auto& [object, velocity] : bodies) {
        RigidBody* body = Dynamic(object, false);
        body->AngularDrag = 0.0f;
        body->SetVelocity(velocity);
        body->SetAngularVelocity({0.5f, 1.0f, 0.3f});
    }
    std::vector<Vec3> starts;
    for (auto& [object, velocity] : bodies)
        starts.push_back(object->transform.Position());
    Steps(50);  // one second
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(bodies[i].first->Name());
        ExpectNear(bodies[i].first->transform.Position(), starts[i] + bodies[i].second, 1e-3f);
    }
}

// The parent's write-back drags a sleeping child's transform; the child is put
// back where the simulation holds it.
TEST_F(SyncTest, ASleepingChildBodyStaysWhileItsParentMoves) {
    Object* parent = Sphere("Parent", {0, 0, 0}, 0.2f);
    Object* child = Sphere("Child", {0, 5, 0}, 0.2f);
    child->SetParent(parent);
    RigidBody* child_body = Dynamic(child, false);
    Dynamic(parent, false)->SetVelocity({10, 0, 0});
    child_body->Sleep();
    Steps(10);
    ASSERT_TRUE(child_body->IsSleeping());
    EXPECT_NEAR(parent->transform.Position().x, 2.0f, 1e-4f);
    ExpectNear(child->transform.Position(), {0, 5, 0}, 1e-5f);
}

TEST_F(SyncTest, AKinematicBodyFollowsItsTransformAndPushes) {
    Object* paddle = Box("Paddle", {0, 0, 0}, {0.5f, 2, 2});
    Kinematic(paddle);
    Object* ball = Sphere("Ball", {1.0f, 0, 0}, 0.4f);
    RigidBody* ball_body = Dynamic(ball, false);
    Steps(1);
    for (int step = 1; step <= 25; ++step) {
        paddle->transform.SetPosition({step * 0.1f, 0, 0});  // 5 m/s
        Steps(1);
    }
    EXPECT_EQ(paddle->transform.Position(), Vec3(2.5f, 0, 0));
    EXPECT_GT(ball->transform.Position().x, 2.5f + 0.25f + 0.3f);
    EXPECT_GT(ball_body->Velocity().x, 4.0f);
}

TEST_F(SyncTest, SettingADynamicBodysTransformTeleportsItKeepingItsVelocity) {
    Object* ball = Sphere("Ball", {0, 0, 0});
    RigidBody* body = Dynamic(ball, false);
    body->SetVelocity({1, 0, 0});
    Steps(10);
    ball->transform.SetPosition({0, 50, 0});
    Steps(10);
    ExpectNear(ball->transform.Position(), {0.2f, 50, 0}, 1e-4f);
    ExpectNear(body->Velocity(), {1, 0, 0}, 1e-5f);
}

// A trigger on a child of a moving body, and a collider on a child moved locally.
TEST_F(SyncTest, ChildCollidersFollowTheirBodyAndTheirOwnMoves) {
    Object* cart = Box("Cart", {0, 0, 0});
    RigidBody* cart_body = Dynamic(cart, false);
    Object* sensor = Box("Sensor", {0, 3, 0});
    sensor->GetComponent<BoxCollider>()->IsTrigger = true;
    sensor->SetParent(cart);
    Object* arm = Box("Arm", {0, -3, 0}, Vec3(0.5f));
    arm->SetParent(cart);
    Steps(1);
    cart_body->SetVelocity({0, 0, 5});
    Steps(50);
    Vec3 at = cart->transform.Position();
    ASSERT_NEAR(at.z, 5.0f, 1e-3f);
    auto hit =
        Physics().Raycast(at + Vec3(-5, 3, 0), kRight, 10, kAllLayers, QueryTriggers::Collide);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, sensor);
    EXPECT_EQ(hit->body, cart_body);

    arm->transform.SetLocalPosition({0, -3, 4});  // within the body: moves its shape only
    hit = Physics().Raycast(at + Vec3(-5, -3, 4), kRight);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, arm);
    EXPECT_NEAR(hit->distance, 4.75f, 1e-3f);
    EXPECT_FALSE(Physics().Raycast(at + Vec3(-5, -3, 0), kRight, 10));
}

TEST_F(SyncTest, CollidersFollowTheirObjectsScale) {
    Object* wall = Box("Wall", {5, 0, 0});
    Object* post = Make("Post", wall);
    post->transform.SetLocalPosition({0, 0, 3});
    post->AddComponent<SphereCollider>()->Radius = 0.5f;
    EXPECT_NEAR(Physics().Raycast(Vec3(0.0f), kRight)->distance, 4.5f, 1e-3f);
    wall->transform.SetLocalScale({4, 1, 1});  // the child sphere takes the largest axis
    Steps(1);
    EXPECT_NEAR(Physics().Raycast(Vec3(0.0f), kRight)->distance, 3.0f, 1e-3f);
    auto hit = Physics().Raycast({0, 0, 3}, kRight);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, post);
    EXPECT_NEAR(hit->distance, 3.0f, 1e-3f);
}

TEST_F(SyncTest, AColliderMovedUnderABodyJoinsIt) {
    Object* crate = Box("Crate", {0, 0, 0});
    RigidBody* body = Dynamic(crate, false);
    Object* plank = Box("Plank", {0, 3, 0});
    ASSERT_EQ(Physics().Raycast({-5, 3, 0}, kRight)->body, nullptr);
    plank->SetParent(crate);
    Steps(1);
    EXPECT_EQ(Physics().Raycast({-5, 3, 0}, kRight)->body, body);
    body->SetVelocity({0, 0, 1});
    Steps(50);
    EXPECT_NEAR(plank->transform.Position().z, 1.0f, 1e-3f);
}

// A transform set to where its sleeping body already is (a parent set back to its
// own place every frame) is no teleport: the body sleeps on. Any real move wakes it.
TEST_F(SyncTest, SettingASleepingBodyWhereItIsLeavesItAsleep) {
    struct Case {
        const char* what;
        Vec3 parent_moves_by;
        Quat child_turns_by;
        bool wakes;
    };
    std::vector<Case> cases{
        {"parent set to its own place", Vec3(0.0f), kIdentity, false},
        {"parent moved 1 cm", {0.01f, 0, 0}, kIdentity, true},
        {"child turned 1 degree", Vec3(0.0f), FromEuler({0, 1, 0}), true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object* holder = Make("Holder");
        holder->transform.SetPosition({x += 10.0f, 2.0f, 3.0f});
        Object* child = Box("Child", holder->transform.Position() + Vec3(0, 1, 0));
        child->SetParent(holder, true);
        RigidBody* body = Dynamic(child, false);
        Steps(2);
        body->Sleep();
        Steps(1);
        ASSERT_TRUE(body->IsSleeping());
        for (int frame = 0; frame < 5; ++frame) {
            holder->transform.SetPosition(holder->transform.Position() + c.parent_moves_by);
            child->transform.SetRotation(child->transform.Rotation() * c.child_turns_by);
            Steps(1);
        }
        EXPECT_EQ(body->IsSleeping(), !c.wakes);
    }
}

}  // namespace
}  // namespace engine
