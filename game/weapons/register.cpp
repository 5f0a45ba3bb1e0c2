#include "game/weapons/register.hpp"

#include "game/weapons/arrow_script.hpp"
#include "game/weapons/bullet_script.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "game/weapons/weapon_definitions.hpp"

namespace {

void RegisterDefinitions(engine::TypeRegistry& registry) {
    registry.Enum<WeaponType>("WeaponType", {{"Bullet", WeaponType::Bullet},
                                             {"Arrow", WeaponType::Arrow},
                                             {"SlicingArrow", WeaponType::SlicingArrow},
                                             {"Disc", WeaponType::Disc}});
    registry.Asset<WeaponSO>("WeaponSO", "weapons")
        .Field("WeaponIcon", &WeaponSO::WeaponIcon)
        .Field("Type", &WeaponSO::Type)
        .Field("WeaponModel", &WeaponSO::WeaponModel)
        .Field("Ammo", &WeaponSO::Ammo)
        .Field("ArrowDummy", &WeaponSO::ArrowDummy)
        .Field("Price", &WeaponSO::Price)
        .Field("Automatic", &WeaponSO::Automatic)
        .Field("BulletsPerMinute", &WeaponSO::BulletsPerMinute)
        .Field("AmmoSpeed", &WeaponSO::AmmoSpeed)
        .Field("AmmoPool", &WeaponSO::AmmoPool)
        .Field("PreviewModel", &WeaponSO::PreviewModel)
        .Field("WeaponID", &WeaponSO::WeaponID);
    registry.Component<WeaponModel>().Field("Muzzle", &WeaponModel::Muzzle);
    registry.Component<WeaponDummyScript>().Field("Muzzle", &WeaponDummyScript::Muzzle);
}

void RegisterProjectiles(engine::TypeRegistry& registry) {
    registry.Component<BulletScript>()
        .Field("Damage", &BulletScript::Damage)
        .Field("Particle", &BulletScript::Particle)
        .Field("ParticleEnemy", &BulletScript::ParticleEnemy)
        .Field("ParticleEveryHit", &BulletScript::ParticleEveryHit)
        .Operation("StabilizeRotation", &BulletScript::StabilizeRotation);
    registry.Component<ArrowScript>()
        .Field("Damage", &ArrowScript::Damage)
        .Field("Particle", &ArrowScript::Particle)
        .Field("FallMultiplier", &ArrowScript::FallMultiplier)
        .Field("Force", &ArrowScript::Force)
        .Field("Slicing", &ArrowScript::Slicing)
        .Field("Slicer", &ArrowScript::Slicer)
        .Field("ParticleOnImpact", &ArrowScript::ParticleOnImpact)
        .Field("Shuriken", &ArrowScript::Shuriken);
    registry.Component<RotateShuriken>()
        .Field("StopRotating", &RotateShuriken::StopRotating)
        .Field("Vertical", &RotateShuriken::Vertical);
    registry.Component<ArrowStuck>()
        .Field("hitSound", &ArrowStuck::hitSound)
        .Field("layerMask", &ArrowStuck::layerMask);
}

void RegisterController(engine::TypeRegistry& registry) {
    registry.Component<ModelContainer>();
    registry.Component<MuzzleFlash>();
    registry.Component<CrossbowAnimation>().Field("Reloading", &CrossbowAnimation::Reloading);
    registry.Component<BowAnimation>().Field("Reloading", &BowAnimation::Reloading);
    registry.Component<WeaponController>()
        .Field("Shooting", &WeaponController::Shooting)
        .Field("AutomaticShooting", &WeaponController::AutomaticShooting)
        .Field("Automatic", &WeaponController::Automatic)
        .Field("Magazine", &WeaponController::Magazine)
        .Field("DefaultWeapon", &WeaponController::DefaultWeapon)
        .Operation("ChangeCurrentWeapon", &WeaponController::ChangeCurrentWeapon)
        .Operation("Shoot", &WeaponController::Shoot)
        .Operation("ShootAuto", &WeaponController::ShootAuto)
        .Operation("StopShooting", &WeaponController::StopShooting)
        .Operation("Run", &WeaponController::Run)
        .Operation("Idle", &WeaponController::Idle)
        .Operation("HandThrew", &WeaponController::HandThrew)
        .Operation("SpawnAmmo", &WeaponController::SpawnAmmo);
}

}  // namespace

void RegisterWeaponTypes(engine::TypeRegistry& registry) {
    RegisterDefinitions(registry);
    RegisterProjectiles(registry);
    RegisterController(registry);
}
