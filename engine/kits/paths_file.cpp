/*
 * Reads a Bezier path from a JSON record, reporting problems through the context as it goes
 * instead of stopping at the first. Keys and space come first, then each point and the point
 * count; the curve is built only once all of these pass.
 */
#include "engine/kits/paths_file.hpp"

#include <string>
#include <vector>

#include "engine/data/field_codec.hpp"

namespace engine {
namespace {

const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys{"format", "type", "space", "points"};
    return keys;
}

// The count problem says which nearby counts would be whole segments.
bool CheckCount(std::size_t count, const ReadContext& context) {
    // Tested first: a count of 0 would wrap around in the count - 1 further down.
    if (count < 4) {
        context.Error(
            "a path needs at least 4 control points (anchor, handle, handle, anchor), found " +
            std::to_string(count));
        return false;
    }
    if (count > 3 * BezierPath::kMaxSegments + 1) {
        context.Error("a path has at most " + std::to_string(BezierPath::kMaxSegments) +
                      " segments (" + std::to_string(3 * BezierPath::kMaxSegments + 1) +
                      " control points), found " + std::to_string(count) + " control points");
        return false;
    }
    if (BezierPath::IsValidPointCount(count)) return true;
    // Here extra is 1 or 2. Six points give (6 - 1) % 3 = 2: remove 2 to reach 4, or add 1 to
    // reach 7.
    std::size_t extra = (count - 1) % 3;
    context.Error(
        "expected 3n+1 control points (each segment adds two handles and an anchor), "
        "found " +
        std::to_string(count) + ": remove " + std::to_string(extra) + " or add " +
        std::to_string(3 - extra));
    return false;
}

bool ReadPoints(const Json& list, std::vector<Vec3>& points, const ReadContext& context) {
    if (!list.is_array()) {
        context.Error("expected a list of control points [x, y, z], found " + Describe(list));
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Vec3 point{0.0f};
        // The read stands left of && so that later points are still read, and their errors
        // reported, after a bad one.
        ok = FieldCodec<Vec3>::Read(list[i], point, context.At(i)) && ok;
        points.push_back(point);
    }
    // The count is checked even when a point failed, so both problems show in one pass.
    return CheckCount(list.size(), context) && ok;
}

}  // namespace

bool ReadBezierPath(BezierPath& path, const Json& root, const ReadContext& context) {
    bool ok = CheckKnownKeys(root, Keys(), "a BezierPath", context);
    PathSpace space = PathSpace::World;
    if (root.contains("space"))
        ok = FieldCodec<PathSpace>::Read(root["space"], space, context.At("space")) && ok;
    if (!root.contains("points")) {
        context.Error("missing \"points\": a list of 3n+1 control points [x, y, z]");
        return false;
    }
    std::vector<Vec3> points;
    // Points are read before ok is tested, so an earlier bad key or space does not hide their
    // errors.
    if (!ReadPoints(root["points"], points, context.At("points")) || !ok) return false;
    path.SetSpace(space);
    // The count is already known to be valid, so a refusal here can only mean a length that is not
    // finite.
    if (path.SetControlPoints(std::move(points))) return true;
    context.At("points").Error(
        "the path's length is not a finite number: its control points lie too far apart "
        "(keep them within a few thousand units of each other)");
    return false;
}

}  // namespace engine
