#pragma once
// The bow's and the crossbow's animations. They watch the presses on the screen
// themselves (in every game status): each press plays the shot, hides the arrow
// shown on the weapon and starts the reload after which it is shown again; while
// they reload the weapon controller fires no arrow from them, and the player
// controller, which hears their reload events, fires nothing at all. They run
// after the player controller in every frame (game/flow/execution_order.hpp).

#include "engine/animation/animator.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

class BowAnimation : public engine::Component {
  public:
    static constexpr float kReloadingSeconds = 0.15f;  // unless HasReloaded comes first

    // Raised by nothing in code; the player controller listens.
    static inline engine::Event<> OnReloadStopped;
    static inline engine::Event<> OnReloadStarted;

    engine::Ref<engine::Animator> Bow;
    float WaitForReload = 0.0f;  // game seconds from a shot to the start of the reload
    engine::Ref<engine::Object> ArrowDummy;
    bool Reloading = false;
    float time_since_reload = 0.0f;

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    engine::Routine Reload();
};

// On the bow's animated part: its reload animation ends the bow's reload early.
class BowReloadAnimation : public engine::Component {
  public:
    engine::Ref<BowAnimation> Bow;

    void HasReloaded();

  protected:
    void OnCreated() override;
};

// Reloading exactly while its "Reload" clip plays; the bolt is shown again
// WaitForReload after the reload started, whether the clip still plays or not.
class CrossbowAnimation : public engine::Component {
  public:
    static inline engine::Event<> OnReloadStarted;
    // Every frame in which the "Reload" clip is not playing.
    static inline engine::Event<> OnReloadEnded;

    engine::Ref<engine::LegacyAnimation> Crossbow;  // holds the clips "Shoot" and "Reload"
    float WaitForReload = 0.0f;
    engine::Ref<engine::Object> ArrowDummy;
    bool Reloading = false;

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    engine::Routine Reload();
    bool ReloadClipPlaying() const;
};
