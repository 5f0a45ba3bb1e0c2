#pragma once
// The weapon animations' reload state and reload events. The weapon controller
// reads `Reloading` before every arrow shot (an arrow weapon fires only from an
// animation that is not reloading); the player controller follows the events to
// refuse fire while a reload runs, and the gun sounds play the reload clip.

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

class GunAnimation : public engine::Component {
  public:
    static inline engine::Event<> OnReloadStart;
    static inline engine::Event<> OnReloadStopped;
};

class CrossbowAnimation : public engine::Component {
  public:
    static inline engine::Event<> OnReloadStarted;
    static inline engine::Event<> OnReloadEnded;

    bool Reloading = false;
};

class BowAnimation : public engine::Component {
  public:
    static inline engine::Event<> OnReloadStopped;
    static inline engine::Event<> OnReloadStarted;

    bool Reloading = false;
};
