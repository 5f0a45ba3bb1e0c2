#include "engine/kits/paths_bezier.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

Vec3 Cubic(const Vec3* p, float t) {
    float u = 1.0f - t;
    return (u * u * u) * p[0] + (3.0f * u * u * t) * p[1] + (3.0f * u * t * t) * p[2] +
           (t * t * t) * p[3];
}

Vec3 CubicDerivative(const Vec3* p, float t) {
    float u = 1.0f - t;
    return (3.0f * u * u) * (p[1] - p[0]) + (6.0f * u * t) * (p[2] - p[1]) +
           (3.0f * t * t) * (p[3] - p[2]);
}

Vec3 CubicSecondDerivative(const Vec3* p, float t) {
    return (6.0f * (1.0f - t)) * (p[2] - 2.0f * p[1] + p[0]) +
           (6.0f * t) * (p[3] - 2.0f * p[2] + p[1]);
}

}  // namespace

bool BezierPath::SetControlPoints(std::vector<Vec3> points) {
    if (!IsValidPointCount(points.size())) return false;
    std::vector<Vec3> kept_points = std::exchange(points_, std::move(points));
    std::vector<float> kept_lengths = lengths_;
    BuildTable();
    // Points far apart (near the float range) overflow the curve or its length
    // to infinity or NaN; distances along such a path would mean nothing.
    if (std::isfinite(Length())) return true;
    points_ = std::move(kept_points);
    lengths_ = std::move(kept_lengths);
    return false;
}

void BezierPath::BuildTable() {
    const std::size_t samples = static_cast<std::size_t>(SegmentCount()) * kSamplesPerSegment;
    lengths_.assign(1, 0.0f);
    lengths_.reserve(samples + 1);
    double total = 0.0;  // summed in double: long paths keep their last digits
    Vec3 previous = points_.front();
    for (std::size_t i = 1; i <= samples; ++i) {
        Vec3 point = PointAtParameter(SampleParameter(i));
        total += glm::distance(previous, point);
        lengths_.push_back(static_cast<float>(total));
        previous = point;
    }
}

std::pair<int, float> BezierPath::Locate(float parameter) const {
    const int segments = SegmentCount();
    // Written so that NaN, which no comparison passes, reads as the start.
    float clamped = parameter > 0.0f ? std::min(parameter, static_cast<float>(segments)) : 0.0f;
    int segment = std::min(static_cast<int>(std::floor(clamped)), segments - 1);
    return {segment, clamped - static_cast<float>(segment)};
}

Vec3 BezierPath::PointAtParameter(float parameter) const {
    if (points_.empty()) return Vec3(0.0f);
    auto [segment, t] = Locate(parameter);
    return Cubic(&points_[static_cast<std::size_t>(segment) * 3], t);
}

Vec3 BezierPath::DerivativeAtParameter(float parameter) const {
    if (points_.empty()) return Vec3(0.0f);
    auto [segment, t] = Locate(parameter);
    return CubicDerivative(&points_[static_cast<std::size_t>(segment) * 3], t);
}

float BezierPath::ParameterAtDistance(float distance) const {
    if (lengths_.empty() || !(distance > 0.0f)) return 0.0f;  // NaN reads as the start
    if (distance >= lengths_.back()) return static_cast<float>(SegmentCount());
    // The first sample at or past `distance`; the one before it is below it.
    auto after = std::lower_bound(lengths_.begin(), lengths_.end(), distance);
    auto index = static_cast<std::size_t>(after - lengths_.begin());
    return Refine(index - 1, distance);
}

// Between samples i and i + 1 the length is taken as that of the chord from
// sample i, which the table's own step agrees with at both ends. A linear guess
// of the parameter, then Newton steps on that chord length: a straight stretch
// with uneven handles comes out exact, not just close.
float BezierPath::Refine(std::size_t i, float distance) const {
    const float low = SampleParameter(i), high = SampleParameter(i + 1);
    const float span = lengths_[i + 1] - lengths_[i];
    const float wanted = distance - lengths_[i];
    float parameter = span > 0.0f ? low + (high - low) * (wanted / span) : low;
    const Vec3 start = PointAtParameter(low);
    for (int step = 0; step < 2; ++step) {
        float error = glm::distance(PointAtParameter(parameter), start) - wanted;
        float speed = glm::length(DerivativeAtParameter(parameter));
        if (speed <= 0.0f) break;
        parameter = std::clamp(parameter - error / speed, low, high);
    }
    return parameter;
}

Vec3 BezierPath::PointAtDistance(float distance) const {
    return PointAtParameter(ParameterAtDistance(distance));
}

Vec3 BezierPath::DirectionAtDistance(float distance) const {
    if (points_.empty()) return kForward;
    auto [segment, t] = Locate(ParameterAtDistance(distance));
    const Vec3* p = &points_[static_cast<std::size_t>(segment) * 3];
    // Speeds below this share of the segment's size have no usable direction.
    float tiny =
        1e-6f * (glm::distance(p[0], p[1]) + glm::distance(p[1], p[2]) + glm::distance(p[2], p[3]));
    Vec3 first = CubicDerivative(p, t);
    if (glm::length(first) > tiny) return glm::normalize(first);
    // Stopped for an instant: the curve leaves along the second derivative, and
    // arrives against it, which is what the very end of the path reports.
    Vec3 second = CubicSecondDerivative(p, t);
    bool path_end = segment == SegmentCount() - 1 && t >= 1.0f;
    if (glm::length(second) > tiny) return glm::normalize(path_end ? -second : second);
    Vec3 third = 6.0f * (p[3] - 3.0f * p[2] + 3.0f * p[1] - p[0]);
    return glm::length(third) > tiny ? glm::normalize(third) : kForward;
}

}  // namespace engine
