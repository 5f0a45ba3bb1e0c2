/*
 * Answers with a placed path in world space, handing out a world asset directly and a local one as
 * a cached, transformed copy.
 */
#include "engine/kits/paths_holder.hpp"

#include "engine/core/object.hpp"

namespace engine {
namespace {

const BezierPath& EmptyPath() {
    static const BezierPath empty;
    return empty;
}

}  // namespace

const BezierPath& PathHolder::WorldPath() const {
    if (!Path) return EmptyPath();
    if (Path->Space() == PathSpace::World) return *Path;
    const Transform& transform = GetTransform();
    uint64_t change = transform.ChangeCount();
    // A match on all three means the cached curve still holds, so repeated queries skip rebuilding
    // the length table.
    if (copied_from_ == Path && copied_transform_ == &transform && copied_change_ == change)
        return world_copy_;
    std::vector<Vec3> points;
    points.reserve(Path->ControlPoints().size());
    for (Vec3 local : Path->ControlPoints())
        points.push_back(transform.TransformPoint(local));
    world_copy_.SetControlPoints(std::move(points));
    // Sharing ownership keeps the old asset alive, so a new one cannot reuse its address and match
    // by mistake.
    copied_from_ = Path;
    copied_transform_ = &transform;
    copied_change_ = change;
    return world_copy_;
}

}  // namespace engine
