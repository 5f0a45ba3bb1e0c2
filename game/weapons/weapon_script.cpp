/*
 * Turns fire requests into projectiles by passing this component's state to the shared firing
 * functions. The magazine's start fills the pool through AddBullets. Shoot acts at once and holds
 * further calls off until StopShooting, while ShootAuto only raises flags and turns the muzzle,
 * leaving the shots to OnFrame. Any game status other than playing ends automatic fire.
 */
#include "game/weapons/weapon_script.hpp"

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_manager.hpp"
#include "game/weapons/firing_rules.hpp"

void WeaponScript::OnCreated() {
    if (Magazine) MagScript = Magazine->GetComponent<MagazineScript>();
    GameManager::OnChangeGameStatus.Add(this, &WeaponScript::GameStatusChanged);
}

void WeaponScript::OnDestroyed() {
    GameManager::OnChangeGameStatus.Remove(this, &WeaponScript::GameStatusChanged);
}

void WeaponScript::OnStart() {
    current_index = 0;
    lower_index = 0;
    if (MuzzleFlash)
        MuzzleFlashParticle = MuzzleFlash->GetComponentInChildren<engine::ParticleEffect>(true);
    // 600 per minute gives 0.1 seconds. Worked out once here, so a later change of
    // BulletsPerMinute leaves the rate as it was.
    bullet_period = 60.0f / BulletsPerMinute;  // 0 per minute: never, after the opening shot
}

void WeaponScript::AddBullets() {
    if (!Magazine) return;
    for (engine::Object* child : Magazine->Children())
        Bullets.push_back(child);
}

void WeaponScript::AimMuzzle() {
    if (Muzzle) Muzzle->transform.SetForward(GetTransform().Forward());
}

// Arrow wins over Disc; the muzzle flash plays for everything but arrows.
void WeaponScript::Shoot(engine::Vec3 /*WeaponDirection*/) {
    // Shooting stays set until StopShooting, so repeated calls give one shot. A request made while
    // the crossbow or bow reloads launches nothing from it, yet still sets the flag.
    if (Shooting) return;
    if (!Arrow && WeaponAnimator) {
        WeaponAnimator->SetBool("shoot", true);
        WeaponAnimator->SetBool("idle", false);
    }
    Shooting = true;
    AimMuzzle();
    if (Arrow) {
        if (Crossbow && !Crossbow->Reloading) ShootArrow();
        if (Bow && !Bow->Reloading) ShootArrow();
        return;
    }
    if (Disc) {
        firing::StartThrow(HandAnimator.Get());
        ShootArrow();
    } else {
        ShootBullet();
    }
    firing::PlayMuzzleFlash(MuzzleFlash.Get(), Muzzle.Get(), MuzzleFlashParticle.Get());
}

void WeaponScript::ShootArrow() {
    engine::TemplateRef ammo = MagScript ? MagScript->Bullet : nullptr;
    engine::Object* arrow = firing::LaunchArrow(ammo, Muzzle.Get(), ArrowSpeed, WeaponShot);
    if (arrow) CurrentArrow = arrow;
}

void WeaponScript::ShootBullet() {
    firing::FirePooled({Bullets, current_index, lower_index, ActiveBullets, BulletSpeed},
                       Muzzle.Get(), WeaponShot);
}

void WeaponScript::ShootAuto() {
    Shooting = true;
    AutomaticShooting = true;
    // OnFrame does not turn the muzzle, so automatic fire follows a changing aim only while
    // callers repeat this call.
    AimMuzzle();
}

void WeaponScript::StopShooting() {
    if (!Arrow && WeaponAnimator) {
        WeaponAnimator->SetBool("shoot", false);
        WeaponAnimator->SetBool("idle", true);
    }
    Shooting = false;
}

void WeaponScript::Run() {
    StopShooting();
}

void WeaponScript::Idle() {
    if (Arrow || !WeaponAnimator) return;
    WeaponAnimator->SetBool("shoot", false);
    WeaponAnimator->SetBool("run", false);
    WeaponAnimator->SetBool("idle", true);
}

void WeaponScript::HandThrew() {
    firing::EndThrow(HandAnimator.Get());
}

void WeaponScript::OnFrame() {
    int shots = firing::StepAutomaticFire(
        AutomaticShooting, {first_shot, time_passed, bullet_period}, engine::Time::DeltaTime());
    // Takes the pooled path whatever Arrow and Disc say, without the muzzle flash or animator
    // changes of Shoot.
    for (int i = 0; i < shots; ++i)
        ShootBullet();
}

void WeaponScript::GameStatusChanged(GameStatus status) {
    if (status != GameStatus::playing) AutomaticShooting = false;
}

// Without a WeaponScript in the scene the copies are made and nobody collects them.
void MagazineScript::OnStart() {
    Weapon = GetObject().GetWorld().FindFirst<WeaponScript>();
    if (Bullet) {
        for (int32_t i = 0; i < Size - 1; ++i)
            GetObject().GetWorld().Instantiate(*Bullet, &GetObject())->SetActive(false);
    }
    // Comes after the loop because AddBullets takes the children present at the time of the call:
    // a Size of 30 hands over 29 copies plus any children already there. It does not check for
    // duplicates, so a second call would add them all again.
    if (Weapon) Weapon->AddBullets();
}
