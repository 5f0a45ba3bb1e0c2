/*
 * Turns weapon shots into animator states for guns and pistols, and passes the end of a disc throw
 * on to the weapon controller. Shoot runs from the static WeaponShot event and flips the two shoot
 * booleans; OnFrame matches the animator's speed to the game, then asks ShootingTimeUp whether to
 * fall back to idle. The free helpers accept a null animator, so the components work unguarded on
 * models that have none. Subscriptions made at start or creation are undone in OnDestroyed.
 */
#include "game/weapons/weapon_animations.hpp"

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_manager.hpp"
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

// Shooting time counts towards the idle fall-back only at normal speed, and
// across shots: a new shot does not reset it. True when it passed `limit`.
bool ShootingTimeUp(bool shooting, float& time_shoot, float limit) {
    // At a time scale of 0.5 the sum stands still without being reset, and goes on from the same
    // value once the scale is exactly 1.0 again.
    if (!shooting || GameManager::TimeScale != 1.0f) return false;
    time_shoot += engine::Time::DeltaTime();
    // Reaching the limit is not enough. With the pistol's limit of 1.0 and frames of 0.25 s, the
    // fourth frame gives 1.0 and returns false, the fifth gives 1.25 and returns true.
    if (time_shoot <= limit) return false;
    time_shoot = 0.0f;
    return true;
}

void FallBackToIdle(engine::Animator* animator) {
    SetBool(animator, "shoot2", false);
    SetBool(animator, "shoot", false);
    SetBool(animator, "idle", true);
}

}  // namespace

void GunAnimation::OnStart() {
    GunAnimator = GetComponent<engine::Animator>();
    Weapon = GetObject().GetComponentInParent<WeaponController>();
    WeaponController::WeaponShot.Add(this, &GunAnimation::Shoot);
}

void GunAnimation::OnDestroyed() {
    WeaponController::WeaponShot.Remove(this, &GunAnimation::Shoot);
}

// Switching both booleans makes every shot enter a shoot state afresh.
void GunAnimation::Shoot() {
    // Read this before writing: both new values come from the old "shoot", which keeps exactly one
    // of the two on after a shot.
    bool was_shoot = GetBool(GunAnimator.Get(), "shoot");
    SetBool(GunAnimator.Get(), "idle", false);
    SetBool(GunAnimator.Get(), "shoot", !was_shoot);
    SetBool(GunAnimator.Get(), "shoot2", was_shoot);
}

void GunAnimation::OnFrame() {
    FollowTimeScale(GunAnimator.Get());
    bool shooting = GetBool(GunAnimator.Get(), "shoot") || GetBool(GunAnimator.Get(), "shoot2");
    if (ShootingTimeUp(shooting, time_shoot, kIdleAfterSeconds)) StoppedShoot();
}

void GunAnimation::StoppedShoot() {
    FallBackToIdle(GunAnimator.Get());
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
    // Settling has to precede the read of "shoot" below, or a shot that is about to be cancelled
    // would add to the time.
    SettleStates();
    bool shooting = GetBool(PistolAnimator.Get(), "shoot");
    if (ShootingTimeUp(shooting, time_shoot, kIdleAfterSeconds)) StoppedShoot();
}

// A shot during a reload, or one that left "idle" on, gives way to idle.
void PistolAnimations::SettleStates() {
    engine::Animator* animator = PistolAnimator.Get();
    // Either branch leaves "shoot" off, so the second cannot match once the first has run.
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
    FallBackToIdle(PistolAnimator.Get());
}

void HandHasThrown::OnCreated() {
    // Searches the whole world and not the parents, once at creation; if no controller exists by
    // then, HandThrew does nothing.
    Weapon = GetObject().GetWorld().FindFirst<WeaponController>();
}

void HandHasThrown::HandThrew() {
    if (Weapon) Weapon->HandThrew();
}
