#pragma once
// The components on the weapon models that animate them. Guns and pistols follow
// WeaponController::WeaponShot and alternate two shoot states, falling back to
// idle after a while of shooting. The bow and the crossbow watch the presses on
// the screen themselves (in every game status): each press plays the shot, hides
// the arrow shown on the weapon and starts the reload after which it is shown
// again; while they reload the weapon controller fires no arrow from them.
//
// Frame order: a press must reach the player controller (which fires) before the
// bow or crossbow (which then starts reloading), so these two run at
// kWeaponAnimationOrder, after the player controller's order of 0 or less.

#include "engine/animation/animator.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

class WeaponController;

// Execution order of BowAnimation and CrossbowAnimation (see above).
inline constexpr int kWeaponAnimationOrder = 100;

class GunAnimation : public engine::Component {
  public:
    static constexpr float kIdleAfterSeconds = 1.2f;  // accumulated shooting time

    // Raised by nothing in code: the gun's own reload (animation content) may.
    static inline engine::Event<> OnReloadStart;
    static inline engine::Event<> OnReloadStopped;

    engine::Ref<engine::Animator> GunAnimator;
    engine::Ref<WeaponController> Weapon;  // the one among its parents; no behaviour reads it
    float time_shoot = 0.0f;               // game time while a shoot boolean is set, across shots

    void Shoot();
    void StoppedShoot();
    // The end of the gun's reload animation (an animation event).
    void StoppedReload();

  protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;
};

class PistolAnimations : public engine::Component {
  public:
    static constexpr float kIdleAfterSeconds = 1.0f;

    engine::Ref<engine::Animator> PistolAnimator;
    float time_shoot = 0.0f;

    void Shoot();
    void StoppedShoot();

  protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void SettleStates();
};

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

// On the disc thrower's hand, next to its animator: the end of the throw.
class HandHasThrown : public engine::Component {
  public:
    engine::Ref<WeaponController> Weapon;

    void HandThrew();

  protected:
    void OnCreated() override;
};
