#pragma once
// AnimationClip files (content/animations/clips/):
//
//   {"format": 1, "type": "AnimationClip",
//    "name": "run",                      optional; the file name without extension
//    "length": 0.8,                      seconds; optional: the last key or event time
//    "loop": true,                       optional; false plays once and holds the end
//    "tracks": [
//      {"path": "Body/LeftArm",          "" or "." is the animated object itself
//       "position": [[0, [0, 1, 0]], [0.4, [0, 1.2, 0]]],
//       "rotation": [[0, [0, 0, 0]], [0.4, [45, 0, 0]], [0.8, {"quaternion": [0, 0, 0, 1]}]],
//       "scale":    [[0, 1], [0.4, [1, 1.5, 1]]],
//       "active":   [[0, true], [0.6, false]]}
//    ],
//    "events": [{"time": 0.4, "operation": "Shoot"},
//               {"time": 0.5, "operation": "Play", "argument": "Reload"}]}
//
// A key is [time, value]; times strictly increase within a list and lie within
// the length. Rotations are Euler degrees [x, y, z] (about z, then x, then y) or
// {"quaternion": [x, y, z, w]}; a scale may be one number.

#include "engine/animation/animation_clip.hpp"
#include "engine/data/read_context.hpp"

namespace engine {

// Reports every problem of the record against `context`; false when there was one.
bool ReadAnimationClip(AnimationClip& clip, const Json& root, const ReadContext& context);

// "0.4" for 0.4f: seconds as messages show them.
std::string FormatSeconds(float seconds);

}  // namespace engine
