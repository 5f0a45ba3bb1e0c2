#pragma once
// Key-frame clips: key frames on the parts of an animated object (a character
// rig of separate body parts), found by their path from the animated object, and
// animation events that call named operations on the animated object.
//
// Times are seconds of clip time from the clip's start. Position, rotation and
// scale are interpolated linearly between the keys around a time (rotation along
// the shorter arc, normalised) and hold the first or last key outside them; the
// active flag steps: it takes the value of the last key at or before the time.
// Every key list is sorted by strictly increasing time (the file reader ensures
// it; code that builds clips by hand must too).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/data/bound_calls.hpp"
#include "engine/data/data_value.hpp"

namespace engine {

class Object;

template <class T>
struct AnimationKey {
    float Time = 0.0f;
    T Value{};
};

// The keys of one part. A property without keys is left as the part has it.
struct AnimationTrack {
    std::string Path;  // from the animated object: "" for itself, "Body/Head" for a part
    std::vector<AnimationKey<Vec3>> Position;
    std::vector<AnimationKey<Quat>> Rotation;
    std::vector<AnimationKey<Vec3>> Scale;
    std::vector<AnimationKey<bool>> Active;

    bool HasKeys() const;
    // Sets the keyed local placement and active flag of `part` at `time`.
    void Apply(Object& part, float time) const;
};

struct AnimationEvent {
    float Time = 0.0f;
    std::string Operation;  // called on every component of the animated object that has it
    DataValue Argument;     // null when the operation takes none
    // Argument bound to each component type that answers Operation, at its first
    // call: later passes convert nothing and allocate nothing.
    mutable BoundCalls Bound = {};
};

// Names already reported for a shared asset, so that a content problem met by
// every copy of a character is logged once. Main thread only.
class ReportedNames {
  public:
    // True the first time `name` is seen.
    bool First(std::string_view name) const { return seen_.emplace(name).second; }

  private:
    mutable std::unordered_set<std::string> seen_;
};

struct AnimationClip {
    std::string Name;     // the file's "name", else the file name without extension
    float Length = 0.0f;  // seconds; a looping clip's length is above 0
    bool Loop = false;
    std::vector<AnimationTrack> Tracks;
    std::vector<AnimationEvent> Events;  // by time; equal times keep their written order

    // The events with a time in (from, to], or in [from, to] when `include_from`:
    // indices [first, second) into Events.
    std::pair<std::size_t, std::size_t> EventsBetween(float from, float to,
                                                      bool include_from) const;
    // Orders Events by time, keeping the written order of equal times.
    void SortEvents();

    // Track paths that some rig lacked, and event operations that no component of
    // some animated object had (each reported once per clip).
    ReportedNames MissingParts;
    ReportedNames UnansweredEvents;
};

Vec3 SampleVec3(const std::vector<AnimationKey<Vec3>>& keys, float time);
Quat SampleRotation(const std::vector<AnimationKey<Quat>>& keys, float time);
bool SampleActive(const std::vector<AnimationKey<bool>>& keys, float time);

// The shown name of an asset in messages: its content path in quotes, or `fallback`.
std::string AssetLabel(const void* asset, const std::string& fallback);

}  // namespace engine
