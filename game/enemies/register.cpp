/*
 * Pairs text names with member pointers of the enemy components, so that data files can reach
 * fields and operations by name. RegisterEnemyTypes is the way in: it runs the two local helpers,
 * adds the scene checks and hands the same registry on to the hazards. None of the types listed
 * here asks for an execution order, so they run at FrameOrder::Default.
 */
#include "game/enemies/register.hpp"

#include "engine/data/type_registry.hpp"
#include "game/enemies/checks.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/enemies/hazards_register.hpp"

namespace {

// Renaming a member breaks the build here, but changing a string still compiles, and data written
// with the old name then no longer matches. When a C++ member is renamed, keep its string.
void RegisterEnemy(engine::TypeRegistry& registry) {
    registry.Component<EnemyScript>()
        .Field("Shooting", &EnemyScript::Shooting)
        .Field("Standing", &EnemyScript::Standing)
        .Field("DelayStanding", &EnemyScript::DelayStanding)
        .Field("Health", &EnemyScript::Health)
        .Field("DragDuringSlowMotion", &EnemyScript::DragDuringSlowMotion)
        .Field("DragLimb", &EnemyScript::DragLimb)
        .Field("MassLimb", &EnemyScript::MassLimb)
        .Field("Speed", &EnemyScript::Speed)
        .Field("Running", &EnemyScript::Running)
        .Field("ShootingPeriod", &EnemyScript::ShootingPeriod)
        .Field("GunObject", &EnemyScript::GunObject)
        .Field("MuzzleFlash", &EnemyScript::MuzzleFlash)
        .Field("GunSound", &EnemyScript::GunSound)
        .Field("HitSound", &EnemyScript::HitSound)
        .Field("ReloadSound", &EnemyScript::ReloadSound)
        .Field("Particle", &EnemyScript::Particle)
        .Field("ExplosionCenter", &EnemyScript::ExplosionCenter)
        .Field("ArrowProxy", &EnemyScript::ArrowProxy)
        .Field("ArrowDummy", &EnemyScript::ArrowDummy)
        .Field("EnemyBodyForStuckArrow", &EnemyScript::EnemyBodyForStuckArrow)
        .Field("ArrowAsBullet", &EnemyScript::ArrowAsBullet)
        .Field("ExplosionRadius", &EnemyScript::ExplosionRadius)
        .Field("ExplosionForce", &EnemyScript::ExplosionForce)
        .Field("Sliceable", &EnemyScript::Sliceable)
        .Field("PlayerRadius", &EnemyScript::PlayerRadius)
        .Field("Legs", &EnemyScript::Legs)
        .Field("ArrowSoundPlayed", &EnemyScript::ArrowSoundPlayed)
        .Operation("Run", &EnemyScript::Run)
        .Operation("TakeOutGun", &EnemyScript::TakeOutGun)
        .Operation("ArrowStuck", &EnemyScript::ArrowStuck)
        .Operation("PlayHitSound", &EnemyScript::PlayHitSound)
        .Operation("Attack", &EnemyScript::Attack)
        .Operation("Shoot", &EnemyScript::Shoot)
        .Operation("HasShot", &EnemyScript::HasShot)
        .Operation("ShowGun", &EnemyScript::ShowGun)
        .Operation("ShootParticle", &EnemyScript::ShootParticle);
    // Names belong to their component: this Legs is a different field from EnemyScript::Legs, and
    // ReloadSound likewise stands on both EnemyScript and EnemySounds.
    registry.Component<EnemyLegs>()
        .Field("Legs", &EnemyLegs::Legs)
        .Field("Pelvis", &EnemyLegs::Pelvis)
        .Operation("AddJoints", &EnemyLegs::AddJoints);
    registry.Component<EnemySounds>()
        .Field("ReloadSound", &EnemySounds::ReloadSound)
        .Field("Source", &EnemySounds::Source)
        .Operation("PlayerReloadSound", &EnemySounds::PlayerReloadSound);
}

// Fields are known only by being listed, so a new field of EnemyLimb needs its own line here
// before data can name it.
void RegisterLimbs(engine::TypeRegistry& registry) {
    registry.Component<EnemyLimb>()
        .Field("EnemyObject", &EnemyLimb::EnemyObject)
        .Field("Head", &EnemyLimb::Head)
        .Field("Stage", &EnemyLimb::Stage)
        .Field("ArrowProxyTransform", &EnemyLimb::ArrowProxyTransform)
        .Field("Torso", &EnemyLimb::Torso)
        .Field("TorsoProxy", &EnemyLimb::TorsoProxy);
    // Registered without fields or operations: data can name the component but none of its
    // members.
    registry.Component<EnemyStats>();
}

}  // namespace

void RegisterEnemyTypes(engine::TypeRegistry& registry) {
    RegisterEnemy(registry);
    RegisterLimbs(registry);
    // Takes no registry, unlike its neighbours: the checks are not added through the one passed in
    // here.
    AddEnemySceneChecks();
    RegisterHazardTypes(registry);
}
