/*
 * Moves a clip's time forward, collects the events crossed on the way and poses the bound parts at
 * the new time. BindParts resolves the track paths to objects once; Start takes that list by
 * pointer and rewinds. Advance then hands the step to a clamped or a looping walk, both of which
 * collect through Pass, and Pose applies the tracks at the time the last step left.
 */
#include "engine/animation/clip_playback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/object.hpp"
#include "engine/platform/log.hpp"

namespace engine {

std::vector<Ref<Object>> BindParts(const AnimationClip& clip, Object& root) {
    std::vector<Ref<Object>> parts;
    parts.reserve(clip.Tracks.size());
    for (const AnimationTrack& track : clip.Tracks) {
        Object* part = root.FindChild(track.Path);
        // Files cannot climb out with "..", but clips made in code can: never
        // pose anything outside the animated object.
        if (part && !part->IsChildOf(root)) part = nullptr;
        if (!part && clip.MissingParts.First(track.Path))
            Log::Warning("animation: \"" + root.Path() + "\" has no part \"" + track.Path +
                         "\" that the clip " + AssetLabel(&clip, "\"" + clip.Name + "\"") +
                         " animates; its keys are skipped");
        // Null entries are kept, so parts[i] stays matched to Tracks[i], which Pose relies on.
        parts.emplace_back(part);
    }
    return parts;
}

void ClipPlayback::Start(std::shared_ptr<const AnimationClip> clip,
                         const std::vector<Ref<Object>>* parts) {
    clip_ = std::move(clip);
    parts_ = parts;
    time_ = 0.0f;
    at_start_ = true;
    played_through_ = !clip_;
}

void ClipPlayback::Advance(float step_seconds, bool loop,
                           std::vector<const AnimationEvent*>& passed) {
    // Written as !(x > 0) so that a NaN step is refused too; at_start_ is untouched, so events at
    // 0 wait for the first real step.
    if (!clip_ || !(step_seconds > 0.0f)) return;
    bool include_start = at_start_;
    at_start_ = false;
    if (loop && clip_->Length > 0.0f) {
        AdvanceLooping(step_seconds, include_start, passed);
    } else {
        AdvanceClamped(step_seconds, include_start, passed);
    }
}

void ClipPlayback::AdvanceClamped(float step_seconds, bool include_start,
                                  std::vector<const AnimationEvent*>& passed) {
    float length = std::max(clip_->Length, 0.0f);
    float end = std::min(time_ + step_seconds, length);
    // At the end already: (length, length] is empty, so the last events pass once.
    Pass(time_, end, include_start, passed);
    time_ = end;
    if (time_ >= length) played_through_ = true;
}

void ClipPlayback::AdvanceLooping(float step_seconds, bool include_start,
                                  std::vector<const AnimationEvent*>& passed) {
    float length = clip_->Length;
    float remaining = step_seconds;
    // With length 0.5, a step of 600.2 becomes 500 + 0.2: the part of a cycle is kept, so the time
    // lands where the full step would.
    if (remaining > kMaxCyclesPerAdvance * length)
        remaining = kMaxCyclesPerAdvance * length + std::fmod(remaining, length);
    bool include_from = include_start;
    // Length 0.8, time 0.6, step 0.5: passes (0.6, 0.8], wraps with 0.3 left, then the last Pass
    // takes [0, 0.3]. Landing exactly on the length also wraps, to time 0.
    while (time_ + remaining >= length) {
        // The end of one cycle is the start of the next: events at the length and
        // events at 0 both pass at the wrap.
        Pass(time_, length, include_from, passed);
        // Rounding could leave this slightly below 0, which would turn the time back.
        remaining = std::max(remaining - (length - time_), 0.0f);
        time_ = 0.0f;
        include_from = true;
        played_through_ = true;
    }
    Pass(time_, time_ + remaining, include_from, passed);
    time_ += remaining;
}

void ClipPlayback::Pass(float from, float to, bool include_from,
                        std::vector<const AnimationEvent*>& passed) const {
    auto [first, last] = clip_->EventsBetween(from, to, include_from);
    for (std::size_t i = first; i < last; ++i)
        passed.push_back(&clip_->Events[i]);
}

void ClipPlayback::Pose() const {
    if (!clip_ || !parts_) return;
    const std::vector<AnimationTrack>& tracks = clip_->Tracks;
    for (std::size_t i = 0; i < tracks.size() && i < parts_->size(); ++i)
        if (Object* part = (*parts_)[i].Get()) tracks[i].Apply(*part, time_);
}

}  // namespace engine
