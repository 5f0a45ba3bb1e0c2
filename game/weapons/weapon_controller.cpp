/*
 * Equips weapons and fires them for the player. ChangeCurrentWeapon swaps the model, copies the
 * definition's values and fills the projectile pool; Shoot fires single shots by weapon type,
 * while ShootAuto only sets flags that OnFrame turns into pooled shots. The firing functions
 * receive the static WeaponShot event, which the gun and pistol animations listen to. Shooting
 * acts as a latch: after a shot it must be cleared by StopShooting or Run before Shoot reacts
 * again.
 */
#include "game/weapons/weapon_controller.hpp"

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_manager.hpp"
#include "game/weapons/firing_rules.hpp"

namespace {

// Gives the object that carries the first component of type T, or null when the world has none.
template <class T>
engine::Object* ObjectOfFirst(engine::World& world) {
    T* found = world.FindFirst<T>();
    return found ? &found->GetObject() : nullptr;
}

}  // namespace

void WeaponController::OnCreated() {
    EnsureMagazine();
    engine::World& world = GetObject().GetWorld();
    WeaponDummy = world.FindFirst<WeaponDummyScript>();
    // The leading :: is needed because the member of the same name hides the type inside this
    // class; the same goes for MuzzleFlash.
    ModelContainer = ObjectOfFirst<::ModelContainer>(world);
    MuzzleFlash = ObjectOfFirst<::MuzzleFlash>(world);
    Game = world.FindFirst<GameManager>();
    GameManager::OnChangeGameStatus.Add(this, &WeaponController::GameStatusChanged);
}

void WeaponController::OnDestroyed() {
    GameManager::OnChangeGameStatus.Remove(this, &WeaponController::GameStatusChanged);
}

// A weapon-unlocking component starts earlier (execution order) and equips the
// player's chosen weapon; the own default is only for scenes without one, and
// equipping it again would add a second pool for nothing.
void WeaponController::OnStart() {
    current_index = 0;
    lower_index = 0;
    if (MuzzleFlash)
        MuzzleFlashParticle = MuzzleFlash->GetComponentInChildren<engine::ParticleEffect>(true);
    if (!current_weapon_) ChangeCurrentWeapon(DefaultWeapon);
}

void WeaponController::EnsureMagazine() {
    if (!Magazine) Magazine = GetObject().GetWorld().CreateObject("Magazine");
}

// The indices are kept and the previous weapons' projectiles stay in the pool.
void WeaponController::ChangeCurrentWeapon(WeaponRef weapon) {
    // An empty reference leaves the present weapon fully in place, since nothing has been changed
    // yet.
    if (!weapon) return;
    if (CurrentWeaponObject) GetObject().GetWorld().Destroy(CurrentWeaponObject.Get());
    EnsureMagazine();
    current_weapon_ = weapon;
    // Cleared explicitly, so that a weapon without a model does not keep a reference to the
    // destroyed one.
    CurrentWeaponObject = nullptr;
    if (weapon->WeaponModel && ModelContainer)
        CurrentWeaponObject =
            GetObject().GetWorld().Instantiate(*weapon->WeaponModel, ModelContainer.Get());
    auto* model = CurrentWeaponObject
                      ? CurrentWeaponObject->GetComponentInChildren<WeaponModel>(true)
                      : nullptr;
    Muzzle = model ? model->Muzzle : engine::Ref<engine::Object>();
    Automatic = weapon->Automatic;
    BulletsPerMinute = static_cast<float>(weapon->BulletsPerMinute);
    AmmoSpeed = weapon->AmmoSpeed;
    AmmoPool = weapon->AmmoPool;
    Ammo = weapon->Ammo;
    // For example, 600 bullets per minute give 60 / 600 = 0.1 s between shots.
    bullet_period = 60.0f / BulletsPerMinute;  // 0 per minute: never, after the opening shot
    if (weapon->ArrowDummy) ToggleArrow.Raise(weapon->ArrowDummy);
    if (CurrentWeaponObject) ReadModel(*CurrentWeaponObject);
    // Comes last because it needs Ammo, AmmoPool and the magazine set above.
    SpawnAmmo();
}

// Crossbow and Bow are not cleared by a model without them: the old model is
// gone, so its animations read absent anyway.
void WeaponController::ReadModel(engine::Object& model) {
    WeaponAnimator = model.GetComponentInChildren<engine::Animator>(true);
    if (auto* crossbow = model.GetComponentInChildren<CrossbowAnimation>(true)) Crossbow = crossbow;
    if (auto* bow = model.GetComponentInChildren<BowAnimation>(true)) Bow = bow;
    // Reads current_weapon_, so that must be set before the model is read. Other weapon types
    // leave HandAnimator as it was.
    if (current_weapon_->Type == WeaponType::Disc) HandAnimator = WeaponAnimator;
}

void WeaponController::SpawnAmmo() {
    if (!Ammo) return;
    // A pool of 30 adds 29 copies, and 0 or 1 adds none. Switching from a pool of 30 to one of 10
    // leaves 29 + 9 = 38 entries in Bullets.
    for (int32_t i = 0; i < AmmoPool - 1; ++i) {
        engine::Object* copy = GetObject().GetWorld().Instantiate(*Ammo, Magazine.Get());
        // Copies wait switched off under the magazine until they are fired.
        copy->SetActive(false);
        Bullets.push_back(copy);
    }
}

void WeaponController::AimMuzzle() {
    if (Muzzle) Muzzle->transform.SetForward(GetTransform().Forward());
}

void WeaponController::Shoot(engine::Vec3 /*WeaponDirection*/) {
    // The latch is set even if nothing is fired. A press while the bow reloads launches no arrow,
    // and further calls return here until StopShooting or Run.
    if (Shooting) return;
    Shooting = true;
    AimMuzzle();
    if (!current_weapon_) return;
    switch (current_weapon_->Type) {
        case WeaponType::Disc:
            firing::StartThrow(HandAnimator.Get());
            ShootArrow();
            return;
        case WeaponType::Arrow:
            // The weapon's own animation decides: an arrow leaves only while its Reloading is
            // false.
            if (Crossbow && !Crossbow->Reloading) ShootArrow();
            if (Bow && !Bow->Reloading) ShootArrow();
            return;
        default:
            ShootBullet();
            ShowMuzzleFlash();
    }
}

void WeaponController::ShowMuzzleFlash() {
    firing::PlayMuzzleFlash(MuzzleFlash.Get(), Muzzle.Get(), MuzzleFlashParticle.Get());
}

void WeaponController::ShootArrow() {
    engine::Object* arrow = firing::LaunchArrow(Ammo, Muzzle.Get(), AmmoSpeed, WeaponShot);
    // A launch that yields no arrow keeps CurrentArrow at the previous one.
    if (arrow) CurrentArrow = arrow;
}

void WeaponController::ShootBullet() {
    firing::FirePooled({Bullets, current_index, lower_index, AmmoPool, AmmoSpeed}, Muzzle.Get(),
                       WeaponShot);
}

void WeaponController::ShootAuto() {
    // Fires nothing itself; it also blocks Shoot for as long as the flag stays set.
    Shooting = true;
    AutomaticShooting = true;
    AimMuzzle();
}

void WeaponController::ReleaseAutomatic() {
    // The test must come before the flag is cleared, as it depends on it. Shooting is left alone
    // here.
    if (AutomaticShooting && !first_shot) ShootBullet();
    AutomaticShooting = false;
}

void WeaponController::StopShooting() {
    Shooting = false;
}

void WeaponController::Run() {
    Shooting = false;
}

void WeaponController::Idle() {}

void WeaponController::HandThrew() {
    firing::EndThrow(HandAnimator.Get());
}

// Always the pooled path, without the muzzle flash, whatever the weapon's type.
void WeaponController::OnFrame() {
    // The step may report no shot or several for one frame, hence the loop.
    int shots = firing::StepAutomaticFire(
        AutomaticShooting, {first_shot, time_passed, bullet_period}, engine::Time::DeltaTime());
    for (int i = 0; i < shots; ++i)
        ShootBullet();
}

void WeaponController::GameStatusChanged(GameStatus status) {
    // Leaving play stops automatic fire directly, without the shot that ReleaseAutomatic may add.
    if (status != GameStatus::playing) AutomaticShooting = false;
}
