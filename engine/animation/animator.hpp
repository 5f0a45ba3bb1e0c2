#pragma once
// The animation controller component: runs an AnimationController on its object.
//
// Each frame (see AnimationSystem for when) it takes at most one transition,
// advances the state's clip by game time x Speed x the state's speed, poses the
// parts and then calls the operations of the events the clip passed on the
// components of its own object. A transition (into another state, or back into
// the current one) restarts the target state's clip at 0; nothing of the old
// clip beyond where it was fires. With Speed 0 or time scale 0 the animator is
// frozen: no transition, no advance, no pose, no event.
//
// The controller is bound on first use after it is set: booleans take their
// defaults, the entry state starts, and every state's track paths are resolved
// to parts once (a part missing from the rig is logged once per clip and path).
// Setting another Controller binds that one afresh.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_controller.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/animation/clip_playback.hpp"

namespace engine {

class Animator : public AnimatedComponent {
  public:
    Animator() = default;
    // A copy (a template instance) keeps the tuning fields and binds on its own.
    Animator(const Animator& other)
        : AnimatedComponent(other), Controller(other.Controller), Speed(other.Speed) {}

    std::shared_ptr<const AnimationController> Controller;
    float Speed = 1.0f;  // playback speed; 0 stops; below 0 counts as 0

    // A name the controller lacks is a content problem: logged once per
    // controller and name, otherwise ignored (GetBool answers false).
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // For data (animation events, buttons): SetBool(name, true / false).
    void SetBoolTrue(const std::string& name) { SetBool(name, true); }
    void SetBoolFalse(const std::string& name) { SetBool(name, false); }

    // The current state's name ("" without a controller).
    const std::string& CurrentState() const;
    bool IsInState(std::string_view name) const { return CurrentState() == name; }
    // Seconds of clip time into the current state's clip.
    float StateTime() const { return playback_.Time(); }

  protected:
    void Animate(float scaled_delta_seconds) override;

  private:
    // Binds Controller when it changed; false when there is none to run.
    bool Bind();
    void Enter(int state);
    // The transition to take now, or nullptr.
    const AnimationTransition* PendingTransition() const;
    bool Holds(const AnimationTransition& transition) const;
    int ParameterOrReport(std::string_view name) const;

    std::shared_ptr<const AnimationController> bound_;
    std::vector<bool> values_;
    // When each boolean was last set, and when the current state was entered, on
    // one counter: a re-entry needs a boolean set after the entry.
    std::vector<uint64_t> set_at_;
    uint64_t set_counter_ = 0;
    uint64_t entered_at_ = 0;
    int state_ = -1;
    std::vector<std::vector<Ref<Object>>> state_parts_;  // per state, per track
    ClipPlayback playback_;
    std::vector<const AnimationEvent*> passed_;
    mutable bool reported_no_controller_ = false;
};

}  // namespace engine
