/*
 * Describes the weapon types to the engine's type registry, so that data files can set their
 * fields and call their operations by name. RegisterWeaponTypes is the entry point: it registers
 * the sprite asset, runs the six group functions in turn and ends with the weapon scene checks.
 * Each entry ties a string to a member, and the data depends on the string: a member can be
 * renamed here without touching data, but a changed string no longer matches the files that use
 * it.
 */
#include "game/weapons/register.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/ui/register.hpp"
#include "game/flow/execution_order.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/bullet_script.hpp"
#include "game/weapons/checks.hpp"
#include "game/weapons/impact_mark.hpp"
#include "game/weapons/weapon_animations.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "game/weapons/weapon_definitions.hpp"
#include "game/weapons/weapon_holder.hpp"
#include "game/weapons/weapon_script.hpp"
#include "game/weapons/weapon_sounds.hpp"

namespace {

// Covers the weapon definition asset and the components that hold a weapon model in place.
// WeaponController::ChangeCurrentWeapon copies most of its firing values from a WeaponSO.
void RegisterDefinitions(engine::TypeRegistry& registry) {
    // The type chooses the branch in WeaponController::Shoot: Disc starts a throw and launches,
    // Arrow asks the bow or crossbow first, and the other types take the pooled bullet path.
    registry.Enum<WeaponType>("WeaponType", {{"Bullet", WeaponType::Bullet},
                                             {"Arrow", WeaponType::Arrow},
                                             {"SlicingArrow", WeaponType::SlicingArrow},
                                             {"Disc", WeaponType::Disc}});
    // AmmoPool has a bound because equipping a weapon creates its copies in one go: a pool of 30
    // makes 29 objects at once, and equipping another weapon adds to them. BulletsPerMinute has no
    // bound here, and 0 is a usable value that gives an endless period between shots.
    // CheckWeaponDefinition is attached for the rules that span more than one field.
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
        .Field("AmmoPool", &WeaponSO::AmmoPool, engine::Within(0, kMaxPooledProjectiles))
        .Field("PreviewModel", &WeaponSO::PreviewModel)
        .Field("WeaponID", &WeaponSO::WeaponID)
        .Check(CheckWeaponDefinition);
    // The controller looks for this component in the freshly made model and takes its Muzzle; a
    // model without it leaves the controller with no muzzle to aim.
    registry.Component<WeaponModel>().Field("Muzzle", &WeaponModel::Muzzle);
    registry.Component<WeaponDummyScript>().Field("Muzzle", &WeaponDummyScript::Muzzle);
    registry.Component<WeaponHolder>()
        .Field("ScreenPoint", &WeaponHolder::ScreenPoint)
        .Field("Depth", &WeaponHolder::Depth)
        .Field("Rotation", &WeaponHolder::Rotation)
        .Field("Margin", &WeaponHolder::Margin);
}

// Covers what is fired and what it leaves behind: bullets, arrows, their marks and the helper
// components on thrown or stuck projectiles.
void RegisterProjectiles(engine::TypeRegistry& registry) {
    // MaxMarks is the cap of the mark pool, so its bound limits how many mark objects one setting
    // can ask for. StabilizeRotation is an operation, callable by name and not stored as a value.
    registry.Component<BulletScript>()
        .Field("Damage", &BulletScript::Damage)
        .Field("Particle", &BulletScript::Particle)
        .Field("ParticleEnemy", &BulletScript::ParticleEnemy)
        .Field("ParticleEveryHit", &BulletScript::ParticleEveryHit)
        .Field("Mark", &BulletScript::Mark)
        .Field("BloodMark", &BulletScript::BloodMark)
        .Field("MaxMarks", &BulletScript::MaxMarks, engine::Within(0, 1000))
        .Operation("StabilizeRotation", &BulletScript::StabilizeRotation);
    registry.Component<ArrowScript>()
        .Field("Damage", &ArrowScript::Damage)
        .Field("Particle", &ArrowScript::Particle)
        .Field("FallMultiplier", &ArrowScript::FallMultiplier)
        .Field("Force", &ArrowScript::Force)
        .Field("Slicing", &ArrowScript::Slicing)
        .Field("Slicer", &ArrowScript::Slicer)
        .Field("ParticleOnImpact", &ArrowScript::ParticleOnImpact)
        .Field("Shuriken", &ArrowScript::Shuriken)
        .Field("Mark", &ArrowScript::Mark)
        .Field("TipOffset", &ArrowScript::TipOffset)
        .Field("MaxMarks", &ArrowScript::MaxMarks, engine::Within(0, 1000));
    // Only the two durations are data. The age and the list of renderers are run-time state that
    // ImpactMark rebuilds or resets itself when it is enabled.
    registry.Component<ImpactMark>()
        .Field("Lifetime", &ImpactMark::Lifetime)
        .Field("FadeSeconds", &ImpactMark::FadeSeconds);
    registry.Component<RotateShuriken>()
        .Field("StopRotating", &RotateShuriken::StopRotating)
        .Field("Vertical", &RotateShuriken::Vertical);
    // These two strings start in lower case like their members; data files must use the same
    // spelling.
    registry.Component<ArrowStuck>()
        .Field("hitSound", &ArrowStuck::hitSound)
        .Field("layerMask", &ArrowStuck::layerMask);
}

// Covers the weapon controller and the two components by which it finds its scene objects.
void RegisterController(engine::TypeRegistry& registry) {
    // This and MuzzleFlash have no fields: they mark an object, and WeaponController::OnCreated
    // searches the world for the first of each. They still need registering so that a scene can
    // place them.
    registry.Component<ModelContainer>();
    registry.Component<MuzzleFlash>();
    // Values set here are starting values only. Automatic is overwritten whenever a weapon is
    // equipped, DefaultWeapon is used only if nothing is equipped by OnStart, and an empty
    // Magazine is replaced by a newly created object. The execution order is fixed with the type,
    // so it holds for every instance.
    registry.Component<WeaponController>()
        .ExecutionOrder(FrameOrder::WeaponController)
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

// Covers the animation components. Their operations are the entry points for animation events,
// such as the end of a reload or of a throw.
void RegisterAnimations(engine::TypeRegistry& registry) {
    // OnStart replaces GunAnimator with the animator on the same object, so a value from data does
    // not last beyond the start. PistolAnimator is replaced likewise, at creation.
    registry.Component<GunAnimation>()
        .Field("GunAnimator", &GunAnimation::GunAnimator)
        .Operation("Shoot", &GunAnimation::Shoot)
        .Operation("StoppedShoot", &GunAnimation::StoppedShoot)
        .Operation("StoppedReload", &GunAnimation::StoppedReload);
    registry.Component<PistolAnimations>()
        .Field("PistolAnimator", &PistolAnimations::PistolAnimator)
        .Operation("Shoot", &PistolAnimations::Shoot)
        .Operation("StoppedShoot", &PistolAnimations::StoppedShoot);
    // The order matters because the bow and the controller share Reloading: the controller reads
    // it when it shoots, the bow changes it in its own frame step. A Reloading value from data is
    // cleared again by OnStart.
    registry.Component<BowAnimation>()
        .Field("Bow", &BowAnimation::Bow)
        .Field("WaitForReload", &BowAnimation::WaitForReload)
        .Field("ArrowDummy", &BowAnimation::ArrowDummy)
        .Field("Reloading", &BowAnimation::Reloading)
        .ExecutionOrder(FrameOrder::BowAnimation);
    // The call clears Reloading on the parent BowAnimation before its own timer runs out.
    registry.Component<BowReloadAnimation>().Operation("HasReloaded",
                                                       &BowReloadAnimation::HasReloaded);
    registry.Component<CrossbowAnimation>()
        .Field("Crossbow", &CrossbowAnimation::Crossbow)
        .Field("WaitForReload", &CrossbowAnimation::WaitForReload)
        .Field("ArrowDummy", &CrossbowAnimation::ArrowDummy)
        .Field("Reloading", &CrossbowAnimation::Reloading)
        .ExecutionOrder(FrameOrder::CrossbowAnimation);
    // The call passes through HandHasThrown to WeaponController::HandThrew, which ends the throw
    // on the hand animator.
    registry.Component<HandHasThrown>().Operation("HandThrew", &HandHasThrown::HandThrew);
}

// Covers the firing component that sits on a single weapon, and its magazine. Several operations
// share their names with those of WeaponController, but each is bound to its own class.
void RegisterWeaponScript(engine::TypeRegistry& registry) {
    registry.Component<WeaponScript>()
        .Field("Magazine", &WeaponScript::Magazine)
        .Field("Muzzle", &WeaponScript::Muzzle)
        .Field("MuzzleFlash", &WeaponScript::MuzzleFlash)
        .Field("WeaponAnimator", &WeaponScript::WeaponAnimator)
        .Field("HandAnimator", &WeaponScript::HandAnimator)
        .Field("Crossbow", &WeaponScript::Crossbow)
        .Field("Bow", &WeaponScript::Bow)
        .Field("BulletsPerMinute", &WeaponScript::BulletsPerMinute)
        .Field("BulletSpeed", &WeaponScript::BulletSpeed)
        .Field("ActiveBullets", &WeaponScript::ActiveBullets)
        .Field("Automatic", &WeaponScript::Automatic)
        .Field("Burst", &WeaponScript::Burst)
        .Field("Arrow", &WeaponScript::Arrow)
        .Field("Disc", &WeaponScript::Disc)
        .Field("ArrowSpeed", &WeaponScript::ArrowSpeed)
        .Operation("AddBullets", &WeaponScript::AddBullets)
        .Operation("Shoot", &WeaponScript::Shoot)
        .Operation("ShootAuto", &WeaponScript::ShootAuto)
        .Operation("StopShooting", &WeaponScript::StopShooting)
        .Operation("Run", &WeaponScript::Run)
        .Operation("Idle", &WeaponScript::Idle)
        .Operation("HandThrew", &WeaponScript::HandThrew);
    // Size shares its upper limit with WeaponSO::AmmoPool, so both ways of filling a pool obey one
    // constant.
    registry.Component<MagazineScript>()
        .Field("Bullet", &MagazineScript::Bullet)
        .Field("Size", &MagazineScript::Size, engine::Within(0, kMaxPooledProjectiles));
}

// Covers the sound components; only the crossbow's and the general weapon sounds offer an
// operation to play them by name.
void RegisterSounds(engine::TypeRegistry& registry) {
    registry.Component<GunSounds>()
        .Field("ReloadSound", &GunSounds::ReloadSound)
        .Field("GunShots", &GunSounds::GunShots);
    registry.Component<CrossbowSounds>()
        .Field("ReloadSound", &CrossbowSounds::ReloadSound)
        .Field("ShootSound", &CrossbowSounds::ShootSound)
        .Operation("PlayReloadSound", &CrossbowSounds::PlayReloadSound);
    registry.Component<ArrowSounds>().Field("ArrowImpact", &ArrowSounds::ArrowImpact);
    registry.Component<WeaponAudio>()
        .Field("WeaponShot", &WeaponAudio::WeaponShot)
        .Field("Source", &WeaponAudio::Source)
        .Operation("PlayWeaponShot", &WeaponAudio::PlayWeaponShot);
}

}  // namespace

// Call it with the registry that the data files are to be read against; it keeps no state of its
// own.
void RegisterWeaponTypes(engine::TypeRegistry& registry) {
    engine::RegisterSpriteAsset(registry);  // a weapon's WeaponIcon is a picture
    RegisterDefinitions(registry);
    RegisterProjectiles(registry);
    RegisterController(registry);
    RegisterAnimations(registry);
    RegisterWeaponScript(registry);
    RegisterSounds(registry);
    AddWeaponSceneChecks();
}
