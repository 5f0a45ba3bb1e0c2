/*
 * Drives the animator booleans of gun and pistol models from the shared WeaponShot event. A shot
 * calls Shoot, which swaps "shoot" and "shoot2"; OnFrame copies the game's time scale to the
 * animator and adds up shooting time until StoppedShoot brings "idle" back. The event belongs to
 * the WeaponController class and not to one weapon, so a component must take its handler out again
 * when it is destroyed. Without an animator the boolean reads give false and the writes do
 * nothing.
 */
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_manager.hpp"
#include "game/weapons/weapon_animations.hpp"
#include "game/weapons/weapon_controller.hpp"

namespace {

void SetBool(engine::Animator* animator, const char* name, bool value) {
    if (animator) animator->SetBool(name, value);
}

bool GetBool(const engine::Animator* animator, const char* name) {
    return animator && animator->GetBool(name);
}

void FollowTimeScale(engine::Animator* animator) {
    if (animator) animator->Speed = GameManager::TimeScale;
}

}  // namespace

void GunAnimation::OnStart() {
    GunAnimator = GetComponent<engine::Animator>();
    Weapon = GetObject().GetComponentInParent<WeaponController>();
    // The gun's handler joins at start, the pistol's already at creation, so a gun misses shots
    // raised before its start.
    WeaponController::WeaponShot.Add(this, &GunAnimation::Shoot);
}

void GunAnimation::OnDestroyed() {
    WeaponController::WeaponShot.Remove(this, &GunAnimation::Shoot);
}

// Switching both booleans makes every shot enter a shoot state afresh.
void GunAnimation::Shoot() {
    // The old value is read before the writes because both booleans derive from it. From idle the
    // first shot gives "shoot" on and "shoot2" off, the second the reverse, the third the first
    // pair again.
    bool was_shoot = GetBool(GunAnimator.Get(), "shoot");
    SetBool(GunAnimator.Get(), "idle", false);
    SetBool(GunAnimator.Get(), "shoot", !was_shoot);
    SetBool(GunAnimator.Get(), "shoot2", was_shoot);
}

// Only at normal speed does shooting time count towards the idle fall-back.
void GunAnimation::OnFrame() {
    FollowTimeScale(GunAnimator.Get());
    bool shooting = GetBool(GunAnimator.Get(), "shoot") || GetBool(GunAnimator.Get(), "shoot2");
    if (!shooting || GameManager::TimeScale != 1.0f) return;
    time_shoot += engine::Time::DeltaTime();
    // With frames of 0.5 s the sum runs 0.5, 1.0, 1.5 and passes 1.2 on the third; the reset drops
    // the excess of 0.3.
    if (time_shoot > kIdleAfterSeconds) {
        StoppedShoot();
        time_shoot = 0.0f;
    }
}

void GunAnimation::StoppedShoot() {
    SetBool(GunAnimator.Get(), "shoot2", false);
    SetBool(GunAnimator.Get(), "shoot", false);
    SetBool(GunAnimator.Get(), "idle", true);
}

void GunAnimation::StoppedReload() {
    OnReloadStopped.Raise();
    SetBool(GunAnimator.Get(), "reload", false);
}

void PistolAnimations::OnCreated() {
    PistolAnimator = GetComponent<engine::Animator>();
    WeaponController::WeaponShot.Add(this, &PistolAnimations::Shoot);
}

void PistolAnimations::OnDestroyed() {
    WeaponController::WeaponShot.Remove(this, &PistolAnimations::Shoot);
}

void PistolAnimations::Shoot() {
    bool was_shoot = GetBool(PistolAnimator.Get(), "shoot");
    SetBool(PistolAnimator.Get(), "shoot", !was_shoot);
    SetBool(PistolAnimator.Get(), "shoot2", was_shoot);
    SetBool(PistolAnimator.Get(), "idle", false);
}

void PistolAnimations::OnFrame() {
    FollowTimeScale(PistolAnimator.Get());
    // Settling comes before the test below, so a "shoot" it clears adds no time in this frame.
    SettleStates();
    if (!GetBool(PistolAnimator.Get(), "shoot") || GameManager::TimeScale != 1.0f) return;
    time_shoot += engine::Time::DeltaTime();
    if (time_shoot > kIdleAfterSeconds) {
        StoppedShoot();
        time_shoot = 0.0f;
    }
}

// A shot during a reload, or one that left "idle" on, gives way to idle.
void PistolAnimations::SettleStates() {
    engine::Animator* animator = PistolAnimator.Get();
    if (GetBool(animator, "reload") && GetBool(animator, "shoot")) {
        SetBool(animator, "reload", true);
        SetBool(animator, "shoot", false);
        SetBool(animator, "idle", true);
    }
    if (GetBool(animator, "idle") && GetBool(animator, "shoot")) {
        SetBool(animator, "shoot", false);
        SetBool(animator, "idle", true);
    }
}

void PistolAnimations::StoppedShoot() {
    SetBool(PistolAnimator.Get(), "shoot2", false);
    SetBool(PistolAnimator.Get(), "shoot", false);
    SetBool(PistolAnimator.Get(), "idle", true);
}
