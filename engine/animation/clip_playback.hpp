#pragma once
// The play head of one clip on one rig: its clip time, the events it passed and
// the pose it gives the parts. Used by Animator and LegacyAnimation.
//
// Events are passed in (previous time, new time] of each advance; the first
// advance after Start also takes the events at exactly 0. A looping clip passes
// the events of every cycle it goes through, so an event is passed once per
// cycle however long the step; a clamped clip stops at its length and passes
// its last events once.

#include <memory>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/core/handle.hpp"

namespace engine {

class Object;

// One reference per track of `clip`: its part under `root`, or absent (logged
// once per clip and path) when the rig has no such part.
std::vector<Ref<Object>> BindParts(const AnimationClip& clip, Object& root);

class ClipPlayback {
  public:
    // Cycles one advance goes through with their events; beyond this (only at
    // absurd speeds) whole cycles are skipped without them.
    static constexpr int kMaxCyclesPerAdvance = 1000;

    // Plays `clip` (null: nothing) from 0 on `parts`, which BindParts made for
    // it; `parts` must stay in place until the next Start or Clear.
    void Start(std::shared_ptr<const AnimationClip> clip, const std::vector<Ref<Object>>* parts);
    void Clear() { Start(nullptr, nullptr); }

    // Moves the clip time on by `step_seconds` (clip seconds), appending each event
    // passed. A step that is not above 0 moves nothing and passes nothing.
    void Advance(float step_seconds, bool loop, std::vector<const AnimationEvent*>& passed);
    // Sets every bound part as the clip has it at the current time.
    void Pose() const;

    const std::shared_ptr<const AnimationClip>& Clip() const { return clip_; }
    float Time() const { return time_; }
    // The clip has played its whole length since Start (a loop: one full cycle).
    // Always true without a clip.
    bool PlayedThrough() const { return played_through_; }

  private:
    void AdvanceClamped(float step_seconds, bool include_start,
                        std::vector<const AnimationEvent*>& passed);
    void AdvanceLooping(float step_seconds, bool include_start,
                        std::vector<const AnimationEvent*>& passed);
    void Pass(float from, float to, bool include_from,
              std::vector<const AnimationEvent*>& passed) const;

    std::shared_ptr<const AnimationClip> clip_;
    const std::vector<Ref<Object>>* parts_ = nullptr;
    float time_ = 0.0f;
    bool at_start_ = true;
    bool played_through_ = true;
};

}  // namespace engine
