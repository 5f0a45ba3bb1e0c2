#pragma once
// A hostage among the enemies: one bullet on any of its body parts kills it and
// loses the level at once. Arrows and discs never do. Nothing removes a hostage
// from its stage, so it must never be one of the stage's entries (its direct
// children): place it under another object of the stop.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

class HostageScript : public engine::Component {
  public:
    engine::Ref<engine::Object> SaveMeCanvas;  // the sign above it

    // Every call asks for gameover again: a fallen hostage struck again loses again.
    void Die();
};

// On each body part that bullets can touch.
class HostageMemberScript : public engine::Component {
  public:
    engine::Ref<HostageScript> Hostage;  // found among the parents

  protected:
    void OnCreated() override;
    void OnContact(const engine::Contact& contact) override;
};
