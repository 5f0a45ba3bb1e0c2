// Length, points and directions of curves whose true shape is known.

#include <cmath>
#include <limits>
#include <numbers>

#include "paths_fixture.hpp"

namespace kits_test {
namespace {

using engine::BezierPath;
using engine::Vec3;

// Checks the measuring of cubic Bezier paths against shapes whose length, points and tangents can
// be worked out by hand: straight lines, a near-perfect quarter circle and a chain of both. Each
// test builds a path from control points and asks for places by distance along it, which must not
// depend on how fast the curve's own parameter runs. The later tests cover input past the ends,
// curves with no speed at a point, and control points that are refused, after which the old curve
// must still be whole.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRadius = 10.0f;
constexpr float kCircleHandle = 0.5523f;  // the cubic closest to a quarter circle

// From (r, 0, 0) round to (0, r, 0) about the origin, in the x-y plane.
BezierPath QuarterCircle() {
    // The handles lie along the tangents at the two ends, each 0.5523 * 10 = 5.523 from its
    // anchor.
    return MakePath({{kRadius, 0, 0},
                     {kRadius, kCircleHandle * kRadius, 0},
                     {kCircleHandle * kRadius, kRadius, 0},
                     {0, kRadius, 0}});
}

TEST(BezierPath, AStraightSegmentIsAsLongAsItsEndsAreApartWhateverItsHandles) {
    const struct {
        const char* name;
        Vec3 first_handle, second_handle;
    } cases[] = {
        {"handles at thirds", {10.0f / 3, 0, 0}, {20.0f / 3, 0, 0}},
        {"handles bunched at the start", {1, 0, 0}, {2, 0, 0}},
        {"handles on the anchors", {0, 0, 0}, {10, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the handles at 1 and 2, parameter 0.5 lies at x = 0.375 + 0.75 + 1.25 = 2.375, not
        // 5. A path that used distance / length as the parameter would fail here, though it would
        // pass with the handles at thirds.
        BezierPath path = MakePath({{0, 0, 0}, c.first_handle, c.second_handle, {10, 0, 0}});
        EXPECT_NEAR(path.Length(), 10.0f, 1e-4f);
        // Even where the curve's own parameter races or crawls, distance is distance.
        for (float d : {0.0f, 0.25f, 1.0f, 3.3f, 5.0f, 7.77f, 9.9f, 10.0f}) {
            SCOPED_TRACE(d);
            ExpectNear(path.PointAtDistance(d), {d, 0, 0});
            // With the handles on the anchors the derivative is zero at both ends, yet the
            // direction there must still be +x.
            ExpectNear(path.DirectionAtDistance(d), {1, 0, 0});
        }
    }
}

TEST(BezierPath, AQuarterCircleHasTheCirclesLengthAndPoints) {
    BezierPath path = QuarterCircle();
    const float arc = kPi * kRadius / 2;
    EXPECT_NEAR(path.Length(), arc, arc * 1e-3f);
    for (int i = 0; i <= 20; ++i) {
        float d = path.Length() * static_cast<float>(i) / 20;
        SCOPED_TRACE(d);
        Vec3 point = path.PointAtDistance(d);
        // The cubic strays from the circle by less than 3e-4 of the radius.
        EXPECT_NEAR(glm::length(point), kRadius, kRadius * 3e-4f);
        // On a circle the angle is the arc length over the radius: halfway, d is about 7.854 and
        // the angle about 0.785, or 45 degrees. This catches points that lie on the circle but at
        // the wrong distance.
        EXPECT_NEAR(std::atan2(point.y, point.x), d / kRadius, 2e-3f);
        // Its tangent is square to the radius.
        EXPECT_NEAR(glm::dot(path.DirectionAtDistance(d), point / kRadius), 0.0f, 2e-3f);
    }
}

// Chords between points at equal distance steps, each checked against the step.
void ExpectEvenSteps(const BezierPath& path, int steps, float tolerance) {
    const float step = path.Length() / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        // A chord is slightly shorter than its arc, but with 50 steps on the quarter circle each
        // spans about 0.0314 radians, and the shortfall is near 4e-5 of the step, well inside the
        // tolerance.
        float chord = glm::distance(path.PointAtDistance(static_cast<float>(i) * step),
                                    path.PointAtDistance(static_cast<float>(i + 1) * step));
        EXPECT_NEAR(chord, step, step * tolerance) << "step " << i;
    }
}

TEST(BezierPath, EqualDistancesAreEqualStepsAlongTheCurve) {
    ExpectEvenSteps(QuarterCircle(), 50, 1e-3f);
    // The parameter of this one crawls near the start and races later on.
    ExpectEvenSteps(MakePath({{0, 0, 0}, {0, 0.2f, 0.2f}, {1, 6, 6}, {8, 0, 10}}), 100, 2e-3f);
}

TEST(BezierPath, DistancesBeyondTheEndsClampToTheEndPoints) {
    BezierPath path = QuarterCircle();
    const Vec3 start{kRadius, 0, 0}, end{0, kRadius, 0};
    const float inf = std::numeric_limits<float>::infinity();
    // Every comparison with NaN is false, so a clamp has to be arranged for it to come out at the
    // start instead of passing through to the search along the curve.
    const struct {
        float distance;
        Vec3 expected;
    } cases[] = {
        {-0.001f, start},
        {-100.0f, start},
        {-inf, start},
        {std::numeric_limits<float>::quiet_NaN(), start},
        {path.Length() + 0.001f, end},
        {1e9f, end},
        {inf, end},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        ExpectNear(path.PointAtDistance(c.distance), c.expected);
    }
    // Directions clamp too: the curve leaves the start along +y and arrives at the end along -x.
    ExpectNear(path.DirectionAtDistance(-5), {0, 1, 0}, 1e-3f);
    ExpectNear(path.DirectionAtDistance(50), {-1, 0, 0}, 1e-3f);
    // The raw curve parameter clamps the same way.
    ExpectNear(path.PointAtParameter(std::numeric_limits<float>::quiet_NaN()), start);
    ExpectNear(path.PointAtParameter(-2), start);
    ExpectNear(path.PointAtParameter(7), end);
    ExpectNear(path.PointAtTime(-0.5f), start);
    ExpectNear(path.PointAtTime(1.5f), end);
    // Time is a share of the length, not the curve parameter, so 0.5 is the point at half the
    // distance. On this curve that is the 45 degree point, about (7.071, 7.071, 0).
    ExpectNear(path.PointAtTime(0.5f), path.PointAtDistance(path.Length() / 2));
    ExpectNear(path.PointAtTime(0.5f), Vec3(1, 1, 0) * (kRadius / std::sqrt(2.0f)), 3e-3f);
}

TEST(BezierPath, SegmentsJoinEndToEnd) {
    // Ten along x, then a quarter turn, then ten along z.
    BezierPath path = MakePath({{0, 0, 0},
                                {4, 0, 0},
                                {6, 0, 0},
                                {10, 0, 0},
                                {10 + kCircleHandle * kRadius, 0, 0},
                                {20, 0, 10 - kCircleHandle * kRadius},
                                {20, 0, 10},
                                {20, 0, 14},
                                {20, 0, 16},
                                {20, 0, 20}});
    EXPECT_EQ(path.SegmentCount(), 3);
    const float turn = kPi * kRadius / 2;
    EXPECT_NEAR(path.Length(), 20.0f + turn, 20.0f * 1e-3f);
    ExpectNear(path.PointAtDistance(5), {5, 0, 0});
    ExpectNear(path.PointAtDistance(10), {10, 0, 0});
    // Halfway round the turn is 10 from its centre at 45 degrees, which is about (17.071, 0,
    // 2.929).
    ExpectNear(path.PointAtDistance(10 + turn / 2), Vec3(10, 0, 10) + Vec3(1, 0, -1) * 7.0710678f,
               3e-3f);
    ExpectNear(path.PointAtDistance(path.Length() - 5), {20, 0, 15}, 2e-3f);
    ExpectNear(path.DirectionAtDistance(path.Length() - 5), {0, 0, 1});
}

TEST(BezierPath, DirectionsWhereTheCurveStopsForAnInstantAreTheOnesItMovesIn) {
    const struct {
        const char* name;
        std::vector<Vec3> points;
        float distance;
        Vec3 expected;
    } cases[] = {
        // Towards the other handle, the way the curve heads off.
        {"first handle on the start",
         {{0, 0, 0}, {0, 0, 0}, {0, 3, 3}, {0, 0, 6}},
         0,
         Vec3(0, 1, 1) / std::sqrt(2.0f)},
        {"second handle on the end",
         {{0, 0, 0}, {0, 3, 3}, {0, 0, 6}, {0, 0, 6}},
         1e9f,
         Vec3(0, -1, 1) / std::sqrt(2.0f)},
        {"three points together", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 5}}, 0, {0, 0, 1}},
        {"a path that is one point", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, 0, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BezierPath path = MakePath(c.points);
        ExpectNear(path.DirectionAtDistance(c.distance), c.expected, 1e-3f);
    }
}

TEST(BezierPath, OnlyWholeSegmentsAreAccepted) {
    const Vec3 a{1, 2, 3};
    // Valid counts are 3n+1 with at least one segment, so 4 and 7 are left out of the list. A
    // count of 1 fits the formula with n = 0 but is still refused.
    for (std::size_t count : {0u, 1u, 2u, 3u, 5u, 6u, 8u}) {
        SCOPED_TRACE(count);
        BezierPath path = MakePath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        EXPECT_FALSE(path.SetControlPoints(std::vector<Vec3>(count, a)));
        EXPECT_EQ(path.ControlPoints().size(), 4u);  // the old curve stays
        EXPECT_NEAR(path.Length(), 3.0f, 1e-5f);
    }
    BezierPath path;
    EXPECT_TRUE(path.Empty());
    EXPECT_EQ(path.Length(), 0.0f);
    ExpectNear(path.PointAtDistance(3), {0, 0, 0});
    ExpectNear(path.DirectionAtDistance(3), engine::kForward);
    // Seven equal points are two valid segments of no length. Looking up a distance must then give
    // the point itself and not the result of a division by zero.
    EXPECT_TRUE(path.SetControlPoints(std::vector<Vec3>(7, a)));
    EXPECT_EQ(path.SegmentCount(), 2);
    EXPECT_EQ(path.Length(), 0.0f);
    ExpectNear(path.PointAtDistance(1), a);
}

TEST(BezierPath, PointsWhoseLengthOverflowsAreRefusedAndTheOldCurveStays) {
    const float huge = 3e38f;
    const float infinity = std::numeric_limits<float>::infinity();
    // In the first two cases every coordinate is finite, so checking the input alone is not
    // enough. The largest float is about 3.4e38, and the first chord would be 6e38 long.
    const std::vector<Vec3> refused[] = {
        {{-huge, 0, 0}, {huge, 0, 0}, {-huge, 0, 0}, {huge, 0, 0}},  // chords past the float range
        {{0, 0, 0}, {huge, huge, huge}, {-huge, -huge, -huge}, {0, 0, 0}},  // the curve itself
        {{0, 0, 0}, {infinity, 0, 0}, {0, 0, 0}, {1, 0, 0}},
    };
    for (const std::vector<Vec3>& points : refused) {
        BezierPath path = MakePath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        EXPECT_FALSE(path.SetControlPoints(points));
        // The points and the measured length are both checked, because a refusal that came after
        // storing one of them would leave the two out of step.
        EXPECT_EQ(path.ControlPoints()[3], Vec3(3, 0, 0));
        EXPECT_NEAR(path.Length(), 3.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace kits_test
