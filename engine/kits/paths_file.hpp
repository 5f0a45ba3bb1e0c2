#pragma once
// BezierPath files under content/paths/:
//
//   {"format": 1, "type": "BezierPath", "space": "world",
//    "points": [[0, 0, 0], [0, 2, 1], [0, 2, 3], [0, 0, 4]]}
//
// "space" is "world" (the default) or "local" (relative to the PathHolder's
// object). "points" are 3n+1 control points: anchor, handle, handle, anchor, ...

#include "engine/data/json_document.hpp"
#include "engine/data/read_context.hpp"
#include "engine/kits/paths_bezier.hpp"

namespace engine {

// Reports every problem of the record against `context`; false when there was one.
bool ReadBezierPath(BezierPath& path, const Json& root, const ReadContext& context);

}  // namespace engine
