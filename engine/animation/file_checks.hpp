#pragma once
// Checks shared by the clip and controller file readers.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/data/read_context.hpp"

namespace engine {

// Content limits of animation files: far above what a rig needs, and bounds on
// the work an animator does each frame (it goes over the transitions and their
// conditions, and poses every track).
inline constexpr std::size_t kMaxClipTracks = 256;
inline constexpr std::size_t kMaxKeysPerList = 4096;  // keys of one kind on one track
inline constexpr std::size_t kMaxClipEvents = 256;
inline constexpr std::size_t kMaxControllerStates = 256;
inline constexpr std::size_t kMaxControllerParameters = 256;
inline constexpr std::size_t kMaxControllerTransitions = 1024;
// A looping clip passes its events once a cycle, and a frame of up to a third
// of a second then runs at most 34 cycles.
inline constexpr float kMinLoopSeconds = 0.01f;

// A name that content refers to (an operation, a state, a parameter): a string
// that is not empty.
bool ReadName(const Json& value, std::string& name, const std::string& what,
              const ReadContext& context);
inline bool ReadOperationName(const Json& value, std::string& name, const ReadContext& context) {
    return ReadName(value, name, "an operation name", context);
}

}  // namespace engine
