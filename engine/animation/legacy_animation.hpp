#pragma once
// The legacy clip player: a list of named clips of which one plays at a time,
// with no states or booleans. Game code asks it to play a clip by name and
// whether that clip still plays (a crossbow's "Shoot" and "Reload").
//
// Clips are named by their own Name (the file's "name", else its file name). A
// clamped clip stops at its end, holding the end pose; a looping clip plays
// until stopped or replaced. Events fire as with an Animator, and it runs at the
// same moment of the frame (see AnimationSystem); it follows game time.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_system.hpp"
#include "engine/animation/clip_playback.hpp"

namespace engine {

class LegacyAnimation : public AnimatedComponent {
  public:
    LegacyAnimation() = default;
    // A copy (a template instance) keeps the tuning fields and binds on its own.
    LegacyAnimation(const LegacyAnimation& other)
        : AnimatedComponent(other),
          Clips(other.Clips),
          PlayAutomatically(other.PlayAutomatically) {}

    std::vector<std::shared_ptr<const AnimationClip>> Clips;
    bool PlayAutomatically = true;  // plays the first clip each time the component is enabled

    // Stops the clip playing and plays `name` from 0. A name no clip has is a
    // content problem: logged once per player and name, otherwise ignored.
    void Play(const std::string& name);
    void Stop();
    // True from Play until the clip's end (a clamped clip) or until stopped.
    bool IsPlaying(std::string_view name) const;
    bool IsPlaying() const { return playing_; }
    // The name of the clip playing, or "".
    const std::string& PlayingClip() const;

  protected:
    void OnEnabled() override;
    void Animate(float scaled_delta_seconds) override;

  private:
    // Resolves the clips' track paths once per set of clips; false when Clips
    // changed since the last call (which stops playing).
    bool Bind();
    int FindClip(std::string_view name) const;

    std::vector<std::shared_ptr<const AnimationClip>> bound_clips_;
    std::vector<std::vector<Ref<Object>>> clip_parts_;  // per clip, per track
    ClipPlayback playback_;
    std::vector<const AnimationEvent*> passed_;
    bool playing_ = false;
    ReportedNames unknown_clips_;
};

}  // namespace engine
