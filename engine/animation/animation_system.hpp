#pragma once
// Drives every live Animator and LegacyAnimation of a world once a frame.
//
// It runs in the frame's "systems after routines" slot: after every OnFrame and
// every timed routine whose wait was over, before any OnAfterFrame. So booleans
// set and clips played in OnFrame or in a routine take effect in the same frame,
// and OnAfterFrame sees the new pose. The frame does two passes: first every
// player changes state, advances and poses its parts; then every player calls
// the operations of the events its clip passed, in the order the players were
// enabled. An event that disables or destroys its player stops that player's
// remaining events of the frame.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/world.hpp"

namespace engine {

class AnimationSystem;

// What the system drives: a component that plays clips on its object.
class AnimatedComponent : public Component {
  public:
    AnimatedComponent() = default;
    // A copy is a new player: nothing pending, not registered anywhere.
    AnimatedComponent(const AnimatedComponent& other) : Component(other) {}
    ~AnimatedComponent() override;

  protected:
    void OnEnabled() override;
    void OnDisabled() override;

    // Changes state, advances by `scaled_delta_seconds` of game time and poses;
    // the events passed go to Queue.
    virtual void Animate(float scaled_delta_seconds) = 0;
    // The events of `clip` that Animate passed, to be called after every player posed.
    void Queue(const std::shared_ptr<const AnimationClip>& clip,
               const std::vector<const AnimationEvent*>& events);

  private:
    friend class AnimationSystem;
    void DeliverEvents();

    AnimationSystem* system_ = nullptr;
    std::shared_ptr<const AnimationClip> pending_clip_;  // keeps pending_ valid
    std::vector<const AnimationEvent*> pending_;
    std::vector<const AnimationEvent*> delivering_;  // storage for DeliverEvents
};

class AnimationSystem final : public EngineSystem {
  public:
    explicit AnimationSystem(World& world) : world_(world) {}

    void AfterRoutines() override;
    // The same pass with an explicit step (benchmarks and tools).
    void Animate(float scaled_delta_seconds);

    void Add(AnimatedComponent& player);
    void Remove(AnimatedComponent& player);
    std::size_t PlayerCount() const;

  private:
    World& world_;
    // Enabling order. A player that leaves during a pass leaves a null behind,
    // swept out before the next pass; players joining during a pass wait for the next.
    std::vector<AnimatedComponent*> players_;
    bool has_gaps_ = false;
};

}  // namespace engine
