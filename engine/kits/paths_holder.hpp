#pragma once
// A path placed in the scene: the object's transform carries a local-space path
// asset with it; a world-space asset is used as it is.
//
// Queries answer in world space. For a local path the holder keeps a
// world-space copy of the curve (a Bezier curve moved, turned or scaled is the
// curve of its moved control points, so the copy is exact) and rebuilds it
// when the transform or the asset changes; distances are then world distances,
// even under scale.

#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/kits/paths_bezier.hpp"

namespace engine {

class PathHolder : public Component {
  public:
    PathHolder() = default;
    // A copy sits elsewhere: it keeps the asset and makes its own world copy.
    PathHolder(const PathHolder& other) : Component(other), Path(other.Path) {}

    std::shared_ptr<const BezierPath> Path;

    // The curve in world space (an empty path when there is no asset).
    const BezierPath& WorldPath() const;
    float Length() const { return WorldPath().Length(); }
    Vec3 PointAtDistance(float distance) const { return WorldPath().PointAtDistance(distance); }
    Vec3 DirectionAtDistance(float distance) const {
        return WorldPath().DirectionAtDistance(distance);
    }
    Vec3 PointAtTime(float fraction) const { return WorldPath().PointAtTime(fraction); }

  private:
    // The world copy of a local path, and what it was made from: the asset, and
    // the transform at a given change count (the transform too, so that a copy of
    // this component never takes the original's cache for its own).
    mutable BezierPath world_copy_;
    mutable std::shared_ptr<const BezierPath> copied_from_;
    mutable const Transform* copied_transform_ = nullptr;
    mutable uint64_t copied_change_ = 0;
};

}  // namespace engine
