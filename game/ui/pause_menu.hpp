#pragma once
// The pause overlay: shown while the world is paused (Escape, Back, a lost
// focus; the app pauses a level in play), with RESUME, which goes on exactly
// where play stopped, and RETRY, which plays the level again from its start.
// It listens from its creation, so it sits on an object active at load; the
// overlay itself starts hidden.

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "game/flow/level_manager.hpp"

class PauseMenu : public engine::Component {
  public:
    engine::Ref<engine::Object> Overlay;

    void Resume();
    void Retry();

  protected:
    void OnCreated() override;
    void OnDestroyed() override;

  private:
    void PauseChanged(bool paused);

    engine::Ref<LevelManager> levels_;
};
