// Rigid body behaviour: forces and their modes, explosions, frozen axes, tuning
// fields changed at run time, gravity, drag and the time scale.

#include <gmock/gmock.h>

#include <limits>

#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::PhysicsTest;

// Checks body motion by running small scenes and comparing speeds and positions with values worked
// out by hand. A typical scene places bodies, sets their fields, runs one step so the simulation
// takes those fields in, then pushes a body and reads the result, in some cases after further
// steps. ExplosionPush is first tested alone as a plain function, then through bodies with mass.
// kStep ties the two sides together: it sets the frame length for BodyTest and also appears in the
// expected values that depend on time.
constexpr float kStep = 0.02f;

class BodyTest : public PhysicsTest {
  protected:
    BodyTest() { UseFrameSeconds(kStep); }

    // A free sphere (radius 0.5) with no gravity and no drag, already simulated.
    RigidBody* FreeBall(Vec3 position, float mass = 1.0f) {
        // The fields are set after Dynamic has returned, so callers run a step before they push
        // the ball; a push made earlier could still meet the old mass.
        Object* ball = Sphere("Ball", position);
        RigidBody* body = Dynamic(ball, false);
        body->Mass = mass;
        body->AngularDrag = 0.0f;
        return body;
    }
};

TEST(ExplosionPushTest, FallsOffLinearlyToTheRadius) {
    struct Case {
        const char* what;
        Vec3 body;
        float radius;
        float upwards;
        Vec3 expected;
    };
    const float s = 8.0f;
    // The strength left is s * (1 - distance / radius): at distance 3.99 of 4 that is 8 * 0.0025 =
    // 0.02. The upwards modifier changes only the direction, as if the blast came from 1 lower, so
    // the distance stays 1 and the strength 8 * 0.75 = 6. At the centre there is no direction to
    // normalize, so up is the expected answer. Radius 0 means no fall-off, not no reach.
    std::vector<Case> cases{
        {"at half the radius: half strength", {2, 0, 0}, 4, 0, {s * 0.5f, 0, 0}},
        {"at a quarter: three quarters", {0, 0, -1}, 4, 0, {0, 0, -s * 0.75f}},
        {"just inside the radius: almost nothing", {0, 3.99f, 0}, 4, 0, {0, s * 0.0025f, 0}},
        {"at the radius: nothing", {4, 0, 0}, 4, 0, {0, 0, 0}},
        {"beyond the radius: nothing", {0, 9, 0}, 4, 0, {0, 0, 0}},
        {"radius 0: full strength anywhere", {100, 0, 0}, 0, 0, {s, 0, 0}},
        {"upwards modifier lifts, distance unchanged",
         {1, 0, 0},
         4,
         1,
         glm::normalize(Vec3(1, 1, 0)) * (s * 0.75f)},
        {"at the centre: straight up", {0, 0, 0}, 4, 0, {0, s, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 push = ExplosionPush(s, Vec3(0.0f), c.radius, c.upwards, c.body);
        EXPECT_NEAR(push.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(push.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(push.z, c.expected.z, 1e-4f);
    }
}

TEST_F(BodyTest, ExplosionImpulsesGiveBodiesSpeedByDistance) {
    struct Case {
        Vec3 position;
        float radius;
        float mass;
        float expected_speed;
    };
    std::vector<Case> cases{
        {{5, 0, 0}, 10, 1, 3.0f},   // half way: half of 6
        {{0, 0, 5}, 10, 2, 1.5f},   // half way, twice the mass
        {{0, 12, 0}, 10, 1, 0.0f},  // out of reach
        {{30, 0, 0}, 0, 1, 6.0f},   // no fall-off
    };
    std::vector<RigidBody*> bodies;
    for (const Case& c : cases)
        bodies.push_back(FreeBall(c.position, c.mass));
    // Brings the balls and their masses into the simulation before the blast; the 2 kg case would
    // not give 1.5 with a mass of 1.
    Steps(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        bodies[i]->AddExplosionForce(6.0f, Vec3(0.0f), cases[i].radius, 0.0f, ForceMode::Impulse);
        // Read with no step in between, so an impulse must show in the velocity at once.
        EXPECT_NEAR(glm::length(bodies[i]->Velocity()), cases[i].expected_speed, 1e-4f) << i;
        // The ball out of reach has zero velocity, which cannot be normalized: the result would be
        // NaN and the comparison would fail.
        if (cases[i].expected_speed > 0.0f) {
            EXPECT_NEAR(
                glm::dot(glm::normalize(bodies[i]->Velocity()), glm::normalize(cases[i].position)),
                1.0f, 1e-5f);
        }
    }
}

// 10 units of force and 1 of torque on a 2 kg ball of radius 0.5 (inertia 0.2).
TEST_F(BodyTest, ForceModesScaleByMassAndTimeAsNamed) {
    struct Case {
        ForceMode mode;
        float speed;  // after one step
        float spin;
    };
    // Force and Impulse divide by mass or inertia, the other two do not; Force and Acceleration
    // also multiply by the step. The speeds are therefore 0.1, 0.2, 5 and 10, and the spins 0.1,
    // 0.02, 5 and 1. A mass other than 1 is needed to tell the modes apart.
    std::vector<Case> cases{
        {ForceMode::Force, 10.0f / 2.0f * kStep, 1.0f / 0.2f * kStep},
        {ForceMode::Acceleration, 10.0f * kStep, 1.0f * kStep},
        {ForceMode::Impulse, 10.0f / 2.0f, 1.0f / 0.2f},
        {ForceMode::VelocityChange, 10.0f, 1.0f},
    };
    std::vector<RigidBody*> balls;
    for (std::size_t i = 0; i < cases.size(); ++i)
        balls.push_back(FreeBall({i * 3.0f, 0, 0}, 2.0f));
    Steps(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        balls[i]->AddForce({10, 0, 0}, cases[i].mode);
        balls[i]->AddTorque({0, 0, 1}, cases[i].mode);
    }
    // Force and Acceleration act over a step, so their speeds can be read only after this one. The
    // fastest ball moves 0.2 in it, too little to reach a neighbour 3 away.
    Steps(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(cases[i].mode));
        EXPECT_NEAR(balls[i]->Velocity().x, cases[i].speed, 1e-4f);
        EXPECT_NEAR(balls[i]->AngularVelocity().z, cases[i].spin, 1e-4f);
    }
}

TEST_F(BodyTest, ABodyFrozenOnEveryAxisStaysPutUnderForcesAndHits) {
    Physics().SetGravity({0, -9.81f, 0});
    Object* post = Box("Post", {0, 0, 0});
    RigidBody* body = Dynamic(post);
    body->FreezePositionX = body->FreezePositionY = body->FreezePositionZ = true;
    body->FreezeRotationX = body->FreezeRotationY = body->FreezeRotationZ = true;
    Listen(post);
    // Off centre in y and z, so the hit would also turn the post if its rotation were free.
    Object* ram = Box("Ram", {-5, 0.3f, 0.2f});
    Dynamic(ram, false);
    Steps(1);
    // The pose is taken after the first step, so the later comparison covers only what the forces
    // and the ram do.
    Vec3 position = post->transform.Position();
    Quat rotation = post->transform.Rotation();
    ram->GetComponent<RigidBody>()->SetVelocity({20, 0, 0});
    // At 20 units a second, 60 steps cover 24 units, far more than the 5 between ram and post.
    for (int i = 0; i < 60; ++i) {
        body->AddForce({100, 50, -30});
        body->AddTorque({10, -20, 5}, ForceMode::Impulse);
        body->AddExplosionForce(50, {1, -1, 0}, 0, 0, ForceMode::VelocityChange);
        // Writing a velocity directly must not get round the freeze either; the step that follows
        // has to bring it back to zero.
        body->SetVelocity({3, 3, 3});
        Steps(1);
    }
    // Proves that the ram arrived. Without this the test could pass with no hit at all.
    EXPECT_THAT(physics_testing::Lines(), testing::Contains("Post:contact:Ram"));
    EXPECT_LT(glm::length(post->transform.Position() - position), 1e-5f);
    EXPECT_LT(AngleBetween(post->transform.Rotation(), rotation), 1e-3f);
    EXPECT_EQ(body->Velocity(), Vec3(0.0f));
}

TEST_F(BodyTest, FrozenAxesStopOnlyTheirOwnComponent) {
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        RigidBody* body = FreeBall({axis * 3.0f, 0, 10});
        body->FreezePositionX = axis == 0;
        body->FreezePositionY = axis == 1;
        body->FreezePositionZ = axis == 2;
        body->FreezeRotationX = axis == 0;
        body->FreezeRotationY = axis == 1;
        body->FreezeRotationZ = axis == 2;
        // The freeze flags were set on a new ball, so a step comes before the push to let them
        // take effect.
        Steps(1);
        body->AddForce({1, 1, 1}, ForceMode::VelocityChange);
        body->AddTorque({1, 1, 1}, ForceMode::VelocityChange);
        Steps(1);
        for (int other = 0; other < 3; ++other) {
            // The ball with axis 1 frozen, for example, must end with velocity and spin (1, 0, 1):
            // the freeze takes away one component and leaves the others whole.
            float expected = other == axis ? 0.0f : 1.0f;
            EXPECT_NEAR(body->Velocity()[other], expected, 1e-5f);
            EXPECT_NEAR(body->AngularVelocity()[other], expected, 1e-5f);
        }
    }
}

TEST_F(BodyTest, MassSetAtRunTimeIsUsedFromTheNextStep) {
    RigidBody* body = FreeBall({0, 0, 0}, 1.0f);
    // Simulates the body with mass 1 first, so that the assignment below is a change to a running
    // body and not part of its setup.
    Steps(1);
    body->Mass = 4.0f;
    Steps(1);
    body->AddForce({4, 0, 0}, ForceMode::Impulse);
    // An impulse of 4 on the new mass of 4 gives 1; the old mass would give 4.
    EXPECT_NEAR(body->Velocity().x, 1.0f, 1e-5f);
}

TEST_F(BodyTest, GravityDragAndKinematicFollowTheirFields) {
    Physics().SetGravity({0, -10, 0});
    RigidBody* falling = FreeBall({0, 100, 0});
    falling->UseGravity = true;
    RigidBody* floating = FreeBall({5, 100, 0});
    RigidBody* dragged = FreeBall({10, 100, 0});
    dragged->Drag = 1.0f;
    RigidBody* carried = FreeBall({15, 100, 0});
    carried->UseGravity = true;
    carried->IsKinematic = true;
    Steps(1);
    // Set after the first step, so that exactly one step of drag acts on it before the check.
    dragged->SetVelocity({10, 0, 0});
    Steps(1);
    EXPECT_NEAR(falling->Velocity().y, -10.0f * kStep * 2, 1e-4f);
    EXPECT_EQ(floating->Velocity(), Vec3(0.0f));
    // One step of drag divides the speed by 1.02, giving about 9.804. Subtracting 2 percent would
    // give 9.8, which the tolerance of 0.001 rejects.
    EXPECT_NEAR(dragged->Velocity().x, 10.0f / (1.0f + 1.0f * kStep), 1e-3f);

    carried->GetTransform().SetPosition({15, 50, 0});
    Steps(1);
    // Compared exactly: although UseGravity is on, a kinematic body stays where its transform was
    // put.
    EXPECT_EQ(carried->GetTransform().Position(), Vec3(15, 50, 0));
    EXPECT_NEAR(carried->Velocity().y, -50.0f / kStep, 1e-1f);  // the move, as a velocity

    carried->IsKinematic = false;  // falls from where its transform put it
    Steps(10);
    EXPECT_LT(carried->GetTransform().Position().y, 50.0f);
}

class TimeScaleTest : public PhysicsTest {};

// Slow motion slows the simulation: half the time scale, half the distance per
// real second.
TEST_F(TimeScaleTest, HalfTheTimeScaleHalvesTheDistancePerRealSecond) {
    Physics().SetGravity(Vec3(0.0f));
    Object* ball = Sphere("Ball", {0, 0, 0});
    Dynamic(ball, false)->SetVelocity({1, 0, 0});
    Step(1);
    // Measures from wherever the ball is now, so the three runs can follow one another without
    // putting it back.
    auto distance_in_one_real_second = [&] {
        float start = ball->transform.Position().x;
        Step(60);
        return ball->transform.Position().x - start;
    };
    float normal = distance_in_one_real_second();
    World().GetTime().SetTimeScale(0.5f);
    float slow = distance_in_one_real_second();
    World().GetTime().SetTimeScale(0.0f);
    float stopped = distance_in_one_real_second();
    // At speed 1 the ball covers kStep in a step of that length, so the tolerance allows one step
    // more or less to fall within the measured second.
    EXPECT_NEAR(normal, 1.0f, kStep + 1e-4f);
    EXPECT_NEAR(slow, 0.5f, kStep + 1e-4f);
    EXPECT_EQ(stopped, 0.0f);
}

// A body that falls far below the level is switched off for good; bodies in the
// level, and worlds without any static collider, are left alone.
TEST_F(BodyTest, ABodyFallingPastTheKillHeightIsSwitchedOff) {
    Physics().SetGravity({0, -9.81f, 0});
    // With no static collider there is no level to measure from, so the height is minus infinity
    // and no body can be below it.
    EXPECT_EQ(Physics().KillHeight(), -std::numeric_limits<float>::infinity());
    Object* free_fall = Sphere("Free Fall", {0, 0, 0});
    Dynamic(free_fall);
    Steps(50);
    EXPECT_TRUE(free_fall->ActiveSelf());  // no level yet: nothing to fall out of
    // Takes the first ball out before the level exists, so it plays no part in the checks and body
    // counts that follow.
    free_fall->SetActive(false);

    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Box("Ledge", {0, -1.0f, 15}, {4, 4, 4})->transform.SetRotation(FromEuler({45, 0, 0}));
    // The height is read only after a step has run with the new static colliders in place.
    Steps(1);
    // The ledge's lowest edge, turned down by 45 degrees: 2 * sqrt(2) below its centre.
    const float kill = Physics().KillHeight();
    EXPECT_NEAR(kill, -1.0f - 2.0f * std::sqrt(2.0f) - PhysicsWorld::kKillDepth, 1e-3f);
    Object* resting = Sphere("Resting", {0, 0.5f, 0});
    Dynamic(resting);
    Object* off_edge = Sphere("Off The Edge", {30, 0.5f, 0});
    Object* child = Make("Carried", off_edge);
    RigidBody* falling = Dynamic(off_edge);
    std::size_t bodies = Physics().BodyCount();
    // Falling 55 m takes about 3.4 s.
    int steps = 0;
    // The limit of 400 steps is 8 seconds, over twice the expected fall, so the loop ends even if
    // the body is never switched off.
    for (; steps < 400 && off_edge->ActiveSelf(); ++steps) {
        float before = off_edge->transform.Position().y;
        Steps(1);
        if (off_edge->ActiveSelf()) {
            // A body still active after a step must have begun it at or above the height; one that
            // begins below is gone by the end.
            EXPECT_GE(before, kill);
        }
    }
    EXPECT_FALSE(off_edge->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_LT(off_edge->transform.Position().y, kill);
    // After 55 m the ball falls at about 33 m/s, or 0.66 m a step, so 2 m leaves room for the step
    // in which it crossed.
    EXPECT_GT(off_edge->transform.Position().y, kill - 2.0f);  // in the step it passed
    EXPECT_EQ(Physics().BodyCount(), bodies - 1);
    EXPECT_FALSE(falling->InSimulation());
    EXPECT_TRUE(resting->ActiveSelf());
    EXPECT_NEAR(resting->transform.Position().y, 0.5f, 0.05f);

    // A height of the game's own; a kinematic body moved below it goes too.
    Physics().SetKillHeight(-5.0f);
    EXPECT_EQ(Physics().KillHeight(), -5.0f);
    Object* lift = Sphere("Lift", {0, 3, 0});
    Kinematic(lift);
    Steps(1);
    lift->transform.SetPosition({0, -4.0f, 0});
    Steps(1);
    // At -4 the lift is still above the height of -5 set by hand, so it stays; the move to -6
    // takes it below.
    EXPECT_TRUE(lift->ActiveSelf());
    lift->transform.SetPosition({0, -6.0f, 0});
    Steps(1);
    EXPECT_FALSE(lift->ActiveSelf());
}

TEST_F(BodyTest, RollingFrictionStopsABallThatWouldRollOn) {
    Physics().SetGravity({0, -9.81f, 0});
    // Long enough for the ball that keeps rolling: 3 m/s for six seconds is 18 m, and the ground
    // reaches 200 m each way.
    Box("Ground", {0, -0.5f, 0}, {400, 1, 20});
    struct Case {
        float rolling_friction;
        bool stops;
    };
    float z = -5.0f;
    for (Case c : {Case{0.0f, false}, Case{0.1f, true}}) {
        SCOPED_TRACE(c.rolling_friction);
        // z grows inside the initializer, so the balls run in separate lanes at 0 and 5 and the
        // first cannot disturb the second.
        Object* ball = Sphere("Ball", {0, 0.5f, z += 5.0f});
        RigidBody* body = Dynamic(ball);
        // With no angular drag, rolling friction is the only difference between the two cases.
        body->AngularDrag = 0.0f;
        body->RollingFriction = c.rolling_friction;
        Steps(1);
        body->SetVelocity({3, 0, 0});
        // Rolling without sliding needs spin times radius to equal speed: 6 * 0.5 = 3. The sign is
        // negative because a ball moving towards +x turns clockwise about z.
        body->SetAngularVelocity({0, 0, -6});  // rolling, not sliding
        Steps(300);                            // six seconds
        // Comparing with c.stops checks both ways: the ball without rolling friction must still be
        // moving at the end.
        EXPECT_EQ(glm::length(body->Velocity()) < 0.05f, c.stops) << glm::length(body->Velocity());
    }
}

}  // namespace
}  // namespace engine
