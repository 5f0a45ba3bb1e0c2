#include "game/weapons/weapon_controller.hpp"

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/bullet_script.hpp"

namespace {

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
    ModelContainer = ObjectOfFirst<::ModelContainer>(world);
    MuzzleFlash = ObjectOfFirst<::MuzzleFlash>(world);
    Game = world.FindFirst<GameManager>();
    GameManager::OnChangeGameStatus.Add(this, &WeaponController::GameStatusChanged);
}

void WeaponController::OnDestroyed() {
    GameManager::OnChangeGameStatus.Remove(this, &WeaponController::GameStatusChanged);
}

// Without a weapon-unlocking component in the scene, the own default is equipped.
void WeaponController::OnStart() {
    current_index = 0;
    lower_index = 0;
    if (MuzzleFlash)
        MuzzleFlashParticle = MuzzleFlash->GetComponentInChildren<engine::ParticleEffect>(true);
    ChangeCurrentWeapon(DefaultWeapon);
}

void WeaponController::EnsureMagazine() {
    if (!Magazine) Magazine = GetObject().GetWorld().CreateObject("Magazine");
}

// The indices are kept and the previous weapons' projectiles stay in the pool.
void WeaponController::ChangeCurrentWeapon(WeaponRef weapon) {
    if (!weapon) return;
    if (CurrentWeaponObject) GetObject().GetWorld().Destroy(CurrentWeaponObject.Get());
    EnsureMagazine();
    current_weapon_ = weapon;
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
    bullet_period = 60.0f / BulletsPerMinute;  // 0 per minute: never, after the opening shot
    if (weapon->ArrowDummy) ToggleArrow.Raise(weapon->ArrowDummy);
    if (CurrentWeaponObject) ReadModel(*CurrentWeaponObject);
    SpawnAmmo();
}

// Crossbow and Bow are not cleared by a model without them: the old model is
// gone, so its animations read absent anyway.
void WeaponController::ReadModel(engine::Object& model) {
    WeaponAnimator = model.GetComponentInChildren<engine::Animator>(true);
    if (auto* crossbow = model.GetComponentInChildren<CrossbowAnimation>(true)) Crossbow = crossbow;
    if (auto* bow = model.GetComponentInChildren<BowAnimation>(true)) Bow = bow;
    if (current_weapon_->Type == WeaponType::Disc) HandAnimator = WeaponAnimator;
}

void WeaponController::SpawnAmmo() {
    if (!Ammo) return;
    for (int32_t i = 0; i < AmmoPool - 1; ++i) {
        engine::Object* copy = GetObject().GetWorld().Instantiate(*Ammo, Magazine.Get());
        copy->SetActive(false);
        Bullets.push_back(copy);
    }
}

void WeaponController::AimMuzzle() {
    if (Muzzle) Muzzle->transform.SetForward(GetTransform().Forward());
}

void WeaponController::Shoot(engine::Vec3 /*WeaponDirection*/) {
    if (Shooting) return;
    Shooting = true;
    AimMuzzle();
    if (!current_weapon_) return;
    switch (current_weapon_->Type) {
        case WeaponType::Disc:
            if (HandAnimator) {
                HandAnimator->SetBool("Throw", true);
                HandAnimator->SetBool("Idle", false);
            }
            ShootArrow();
            return;
        case WeaponType::Arrow:
            if (Crossbow && !Crossbow->Reloading) ShootArrow();
            if (Bow && !Bow->Reloading) ShootArrow();
            return;
        default:
            ShootBullet();
            ShowMuzzleFlash();
    }
}

// Nothing switches the flash object off again; the effect ends by itself.
void WeaponController::ShowMuzzleFlash() {
    if (!MuzzleFlash) return;
    if (Muzzle) MuzzleFlash->transform.SetForward(Muzzle->transform.Forward());
    MuzzleFlash->SetActive(true);
    if (MuzzleFlashParticle) MuzzleFlashParticle->Play();
}

void WeaponController::ShootArrow() {
    if (!Ammo || !Muzzle) return;  // a model without a muzzle cannot fire
    WeaponShot.Raise();
    engine::Transform& muzzle = Muzzle->transform;
    engine::Object* arrow =
        GetObject().GetWorld().Instantiate(*Ammo, muzzle.Position(), muzzle.Rotation());
    CurrentArrow = arrow;
    if (auto* body = arrow->GetComponent<engine::RigidBody>()) body->IsKinematic = true;
    if (auto* script = arrow->GetComponent<ArrowScript>()) script->Launch(AmmoSpeed);
}

// Two indices over the whole pool: c fires, l trails it and recycles. With one
// weapon (N = P - 1) each shot resets the very projectile it fires, except the
// one from the last slot, which fires without a reset and sends l back to 0.
void WeaponController::ShootBullet() {
    const auto n = static_cast<int32_t>(Bullets.size());
    if (n == 0 || !Muzzle) return;  // nothing to fire, or nowhere to fire it from
    if (current_index < 0 || current_index >= n) current_index = 0;
    WeaponShot.Raise();
    if (current_index > AmmoPool) {
        Recycle(lower_index++);
    } else if (lower_index >= n - 1 || lower_index <= n - AmmoPool - 2) {
        lower_index = 0;
    } else {
        Recycle(lower_index++);
    }
    Fire(current_index);
    current_index = current_index >= n - 1 ? 0 : current_index + 1;
}

// A slot outside the list (only after a mid-scene weapon change) recycles nothing.
void WeaponController::Recycle(int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(Bullets.size())) return;
    engine::Object* projectile = Bullets[slot].Get();
    if (!projectile) return;
    projectile->SetActive(false);
    if (auto* body = projectile->GetComponent<engine::RigidBody>()) body->IsKinematic = true;
    projectile->transform.SetRotation(Muzzle->transform.Rotation());
    projectile->transform.SetPosition(Muzzle->transform.Position());
}

void WeaponController::Fire(int32_t slot) {
    engine::Object* projectile = Bullets[slot].Get();
    if (!projectile) return;
    projectile->SetActive(true);
    projectile->transform.SetRotation(Muzzle->transform.Rotation());
    if (auto* bullet = projectile->GetComponent<BulletScript>()) bullet->StabilizeRotation();
    projectile->transform.SetPosition(Muzzle->transform.Position());
    auto* body = projectile->GetComponent<engine::RigidBody>();
    if (!body) return;
    body->IsKinematic = false;
    body->CollisionDetectionMode = engine::CollisionDetection::Continuous;
    body->SetVelocity(projectile->transform.Forward() * AmmoSpeed);
}

void WeaponController::ShootAuto() {
    Shooting = true;
    AutomaticShooting = true;
    AimMuzzle();
}

void WeaponController::StopShooting() {
    Shooting = false;
}

void WeaponController::Run() {
    Shooting = false;
}

void WeaponController::Idle() {}

void WeaponController::HandThrew() {
    if (!HandAnimator) return;
    HandAnimator->SetBool("Idle", true);
    HandAnimator->SetBool("Throw", false);
}

// The excess over the period is dropped, so each interval rounds up to whole
// frames; time_passed carries into the next burst.
void WeaponController::OnFrame() {
    if (!AutomaticShooting) {
        first_shot = false;
        return;
    }
    if (!first_shot) {
        ShootBullet();
        first_shot = true;
    }
    time_passed += engine::Time::DeltaTime();
    if (time_passed > bullet_period) {
        ShootBullet();
        time_passed = 0.0f;
    }
}

void WeaponController::GameStatusChanged(GameStatus status) {
    if (status != GameStatus::playing) AutomaticShooting = false;
}
