#pragma once
// The components on the weapon models that animate them. Guns and pistols follow
// WeaponController::WeaponShot and alternate two shoot states, falling back to
// idle after a while of shooting; the disc thrower's hand ends its throw. The
// bow and the crossbow, whose every shot starts a reload, are in
// reload_animations.hpp, included here so that this header names every weapon
// animation.

#include "engine/animation/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "game/weapons/reload_animations.hpp"

class WeaponController;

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

// On the disc thrower's hand, next to its animator: the end of the throw.
class HandHasThrown : public engine::Component {
  public:
    engine::Ref<WeaponController> Weapon;

    void HandThrew();

  protected:
    void OnCreated() override;
};
