/*
 * Plays one clip at a time from the component's Clips, picked by name. Bind keeps its own copy of
 * that list with the parts of each clip, and runs before a clip is looked up or advanced, so a
 * changed list is noticed there. Animate moves the playback, poses the parts and queues the events
 * passed, until a clip that does not loop has ended.
 */
#include "engine/animation/legacy_animation.hpp"

#include "engine/core/object.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

const std::string kNoClip;

}  // namespace

void LegacyAnimation::Play(const std::string& name) {
    Bind();
    int index = FindClip(name);
    if (index < 0) {
        if (unknown_clips_.First(name))
            Log::Warning("animation: the LegacyAnimation on \"" + GetObject().Path() +
                         "\" has no clip \"" + name + "\" to play");
        return;
    }
    auto at = static_cast<std::size_t>(index);
    // The playback keeps this pointer into clip_parts_, so Bind must clear the playback whenever
    // it refills that list.
    playback_.Start(bound_clips_[at], &clip_parts_[at]);
    playing_ = true;
}

void LegacyAnimation::Stop() {
    playing_ = false;
}

bool LegacyAnimation::IsPlaying(std::string_view name) const {
    return playing_ && playback_.Clip() && playback_.Clip()->Name == name;
}

const std::string& LegacyAnimation::PlayingClip() const {
    return playing_ && playback_.Clip() ? playback_.Clip()->Name : kNoClip;
}

void LegacyAnimation::OnEnabled() {
    AnimatedComponent::OnEnabled();
    if (PlayAutomatically && !Clips.empty() && Clips.front()) Play(Clips.front()->Name);
}

void LegacyAnimation::Animate(float scaled_delta_seconds) {
    // Bind gives false when the list has just changed; the playback then has no clip to
    // dereference below.
    if (!playing_ || !(scaled_delta_seconds > 0.0f) || !Bind()) return;
    const AnimationClip& clip = *playback_.Clip();
    // A looping clip of length 0 counts as not looping, so it ends after one advance.
    bool loops = clip.Loop && clip.Length > 0.0f;
    passed_.clear();
    playback_.Advance(scaled_delta_seconds, loops, passed_);
    playback_.Pose();
    Queue(playback_.Clip(), passed_);
    if (!loops && playback_.PlayedThrough()) playing_ = false;
}

bool LegacyAnimation::Bind() {
    if (Clips == bound_clips_) return true;
    bound_clips_ = Clips;
    clip_parts_.clear();
    for (const auto& clip : bound_clips_)
        clip_parts_.push_back(clip ? BindParts(*clip, GetObject()) : std::vector<Ref<Object>>{});
    playback_.Clear();
    playing_ = false;
    return false;
}

int LegacyAnimation::FindClip(std::string_view name) const {
    // Null entries are skipped; of clips sharing a name, the first is found.
    for (std::size_t i = 0; i < bound_clips_.size(); ++i)
        if (bound_clips_[i] && bound_clips_[i]->Name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
