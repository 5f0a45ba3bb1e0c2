#pragma once
// A curve of cubic Bezier segments, sampled by distance along it.
//
// Control points come as 3n+1: anchor, handle, handle, anchor, handle, handle,
// anchor... Each segment shares its first anchor with the previous one's last.
// At build time every segment is sampled finely into an arc-length table
// (cumulative chord lengths against the curve parameter), so that a point at
// distance d is found by binary search and a step between two samples, and a
// body moved by equal distances moves at an even speed.
//
// Values are in the path's own space: world units for a world-space path, or
// the holding object's local units for a local one (PathHolder converts).

#include <cstddef>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class PathSpace { World, Local };

class BezierPath {
  public:
    // Samples per segment in the arc-length table. Chords over 1/64 of a quarter
    // circle lose about 2.5e-5 of the length.
    static constexpr int kSamplesPerSegment = 64;
    // Files hold at most this many segments (3 * kMaxSegments + 1 control points):
    // far more than a jump or a turn needs, and a table of 256 KiB at most.
    static constexpr std::size_t kMaxSegments = 1024;

    BezierPath() = default;

    // 3n+1 control points with n >= 1.
    static bool IsValidPointCount(std::size_t count) { return count >= 4 && count % 3 == 1; }
    // Replaces the curve and rebuilds the table. A count that is not 3n+1 (n >= 1),
    // or points so far apart that the length is not a finite float, leave the
    // path as it was and return false.
    bool SetControlPoints(std::vector<Vec3> points);
    void SetSpace(PathSpace space) { space_ = space; }

    PathSpace Space() const { return space_; }
    const std::vector<Vec3>& ControlPoints() const { return points_; }
    int SegmentCount() const { return static_cast<int>(points_.size() / 3); }
    bool Empty() const { return points_.empty(); }

    // Length along the curve; 0 for an empty path.
    float Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    // The point `distance` along the curve from its start. Distances below 0 or
    // past Length() clamp to the end points. An empty path gives the origin.
    Vec3 PointAtDistance(float distance) const;
    // Unit tangent in the direction of travel at `distance` (clamped the same way).
    // Where the curve stops for an instant (a handle on its anchor) the direction
    // is the one it leaves in; a path that is a single point gives kForward.
    Vec3 DirectionAtDistance(float distance) const;
    // `fraction` of the length, 0..1 (clamped): an even-speed parameter.
    Vec3 PointAtTime(float fraction) const { return PointAtDistance(fraction * Length()); }
    Vec3 DirectionAtTime(float fraction) const { return DirectionAtDistance(fraction * Length()); }

    // The raw curve: `parameter` runs from 0 to SegmentCount(), one unit per segment,
    // at whatever speed the handles give (clamped to that range).
    Vec3 PointAtParameter(float parameter) const;
    Vec3 DerivativeAtParameter(float parameter) const;
    // The curve parameter at `distance` along it (clamped), from the table.
    float ParameterAtDistance(float distance) const;

  private:
    void BuildTable();
    float Refine(std::size_t sample, float distance) const;
    static float SampleParameter(std::size_t sample) {
        return static_cast<float>(sample) / kSamplesPerSegment;
    }
    // Segment index and local t in [0, 1] for a clamped global parameter.
    std::pair<int, float> Locate(float parameter) const;

    PathSpace space_ = PathSpace::World;
    std::vector<Vec3> points_;
    // The length up to each sample; sample i is at SampleParameter(i).
    std::vector<float> lengths_;
};

}  // namespace engine
