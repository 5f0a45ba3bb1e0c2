#pragma once
// AnimationController files (content/animations/controllers/):
//
//   {"format": 1, "type": "AnimationController",
//    "parameters": {"run": false, "idle": true},       booleans and their defaults
//    "entry": "idle",                                   optional; the first state
//    "states": [
//      {"name": "idle", "clip": "animations/clips/idle.json"},
//      {"name": "run", "clip": "animations/clips/run.json", "speed": 1.5, "loop": true},
//      {"name": "pose"}                                 a state without a clip poses nothing
//    ],
//    "transitions": [
//      {"from": "idle", "to": "run", "when": {"run": true, "idle": false}},
//      {"from": "any", "to": "idle", "when": {"idle": true}},
//      {"from": "run", "to": "idle", "exit_time": true},
//      {"from": "any", "to": "run", "when": {"run": true}, "reenter": true}
//    ]}
//
// "any" in "from" stands for every state, so no state may be called so. States
// and booleans named in transitions must exist; clips are loaded with the file.

#include "engine/animation/animation_controller.hpp"
#include "engine/data/read_context.hpp"

namespace engine {

// Reports every problem of the record against `context`; false when there was one.
bool ReadAnimationController(AnimationController& controller, const Json& root,
                             const ReadContext& context);

}  // namespace engine
