/*
 * Checks the engine's rotation, interpolation and smoothing functions on plain values, with no
 * world or fixture. Vectors are compared within a tolerance, and rotations by what they do rather
 * than by their raw numbers, since one rotation has several spellings in angles and two as a
 * quaternion. Angles are in degrees, and the expected axes fix a left-handed convention in which
 * yaw turns forward to the right.
 */
#include "engine/core/math.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// For unit quaternions q and -q are the same rotation, so a dot product of 1 or -1 both count as
// equal. The dot is the cosine of half the angle between them, so the tolerance accepts a
// difference of about half a degree.
bool SameRotation(Quat a, Quat b) {
    return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < 1e-5f;
}

struct EulerCase {
    Vec3 euler;
    Vec3 axis;      // a local axis
    Vec3 expected;  // where the rotation takes it
};

TEST(Math, EulerAnglesTurnAxesLeftHandedAboutZThenXThenY) {
    const EulerCase cases[] = {
        {{0, 90, 0}, kForward, {1, 0, 0}},   // yaw right
        {{90, 0, 0}, kForward, {0, -1, 0}},  // pitch down
        {{0, 0, 90}, kRight, {0, 1, 0}},     // roll left
        {{90, 90, 0}, kUp, {1, 0, 0}},       // x before y: up -> forward -> right
        {{90, 0, 90}, kRight, {0, 0, 1}},    // z before x: right -> up -> forward
        {{0, 180, 0}, kForward, {0, 0, -1}},
    };
    for (const EulerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(FromEuler(c.euler) * c.axis, c.expected);
    }
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
    const std::pair<Vec3, Vec3> cases[] = {
        {{10, 20, 30}, {10, 20, 30}}, {{-10, 0, 0}, {350, 0, 0}},  {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},   {{30, 400, 0}, {30, 40, 0}}, {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& [written, read] : cases) {
        SCOPED_TRACE(testing::Message() << written.x << "," << written.y << "," << written.z);
        Vec3 angles = ToEuler(FromEuler(written));
        // Inputs outside the range come back wrapped: -10 reads as 350, and 400 as 40.
        ExpectNear(angles, read, 1e-3f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], 360.0f);
        }
    }
}

// With x at 90 or -90 degrees, y and z turn about the same line, so many angle pairs give one
// rotation. The test therefore compares the rebuilt rotations and not the angles; 270 is the same
// pitch as -90.
TEST(Math, EulerAtGimbalLockStillRebuildsTheSameRotation) {
    for (Vec3 euler : {Vec3{90, 30, 40}, Vec3{-90, 10, 0}, Vec3{270, 0, 15}}) {
        Quat rebuilt = FromEuler(ToEuler(FromEuler(euler)));
        EXPECT_TRUE(SameRotation(rebuilt, FromEuler(euler)));
    }
}

TEST(Math, LookRotationPointsForwardAndKeepsUp) {
    Quat look = LookRotation({1, 0, 0});
    ExpectNear(look * kForward, {1, 0, 0});
    ExpectNear(look * kUp, {0, 1, 0});
    ExpectNear(look * kRight, {0, 0, -1});

    Quat down_and_ahead = LookRotation({0, -1, 1});
    ExpectNear(down_and_ahead * kForward, glm::normalize(Vec3{0, -1, 1}));
    // With forward tilted down, up cannot stay vertical, so it is only required to lean upwards.
    EXPECT_GT((down_and_ahead * kUp).y, 0.0f);

    // Degenerate inputs still give a valid rotation.
    ExpectNear(LookRotation({0, 5, 0}) * kForward, {0, 1, 0});
    EXPECT_TRUE(SameRotation(LookRotation({0, 0, 0}), kIdentity));
}

TEST(Math, NlerpTakesTheShorterArcAndClampsT) {
    Quat a = FromEuler({0, 10, 0});
    Quat b = -FromEuler({0, 50, 0});  // same rotation, far side of the sphere
    // Halfway between 10 and 50 degrees is 30. Without flipping the sign of b, the blend would go
    // the long way round.
    EXPECT_TRUE(SameRotation(Nlerp(a, b, 0.5f), FromEuler({0, 30, 0})));
    EXPECT_TRUE(SameRotation(Nlerp(a, b, -3.0f), a));
    EXPECT_TRUE(SameRotation(Nlerp(a, b, 7.0f), b));
    // A plain blend of two different unit quaternions is shorter than 1, so the result has to be
    // normalized again.
    EXPECT_NEAR(glm::length(Nlerp(a, b, 0.3f)), 1.0f, 1e-6f);
}

TEST(Math, LerpClampsT) {
    ExpectNear(Lerp(Vec3{0, 0, 0}, Vec3{10, 20, 30}, 0.5f), {5, 10, 15});
    ExpectNear(Lerp(Vec3{0, 0, 0}, Vec3{10, 20, 30}, 2.0f), {10, 20, 30});
    ExpectNear(Lerp(Vec3{0, 0, 0}, Vec3{10, 20, 30}, -1.0f), {0, 0, 0});
}

struct SmoothCase {
    float smooth_time;
    float delta_time;
    float max_speed;
};

TEST(Math, SmoothDampSettlesWithoutOvershoot) {
    const SmoothCase cases[] = {
        {0.3f, 1.0f / 60, -1.0f}, {0.05f, 1.0f / 30, -1.0f}, {0.3f, 0.5f, -1.0f},
        {0.3f, 1.0f / 60, 5.0f},  {1.0f, 0.25f, 2.0f},
    };
    for (const SmoothCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "smooth " << c.smooth_time << " dt " << c.delta_time
                                        << " max " << c.max_speed);
        const Vec3 target{10, -4, 2};
        Vec3 position{0, 0, 0};
        Vec3 velocity{0, 0, 0};
        float previous_distance = glm::length(target - position);
        for (int i = 0; i < 4000; ++i) {
            Vec3 next =
                SmoothDamp(position, target, velocity, c.smooth_time, c.delta_time, c.max_speed);
            if (c.max_speed >= 0) {
                // For example, a limit of 5 at 1/60 s allows about 0.083 units per step.
                ASSERT_LE(glm::length(next - position), c.max_speed * c.delta_time + 1e-4f);
            }
            position = next;
            float distance = glm::length(target - position);
            // Moving along the line towards the target, never past it.
            ASSERT_LE(distance, previous_distance + 1e-5f) << "step " << i;
            // The motion starts at the origin, so target is also the direction of travel, and this
            // dot product turns negative once the position passes the target.
            ASSERT_GE(glm::dot(target - position, target), -1e-4f) << "overshoot at step " << i;
            previous_distance = distance;
        }
        EXPECT_LT(previous_distance, 1e-3f);
    }
}

}  // namespace
}  // namespace engine
