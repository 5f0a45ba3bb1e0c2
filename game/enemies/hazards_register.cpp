/*
 * Makes the hazard components known to the type registry under the names data files use, and adds
 * a check that warns about scenes set up in ways these components cannot work with.
 * RegisterHazardTypes is the single way in: it runs three registration helpers, then hands
 * CheckHazards to the scene checks. CheckHazards visits the objects of a scene and passes them, or
 * the barrels and targets on them, to one small check per kind. The checks share no state and
 * change nothing; what they find goes out through context.Warn. Several of them rest on
 * IsStageEntry.
 */
#include "game/enemies/hazards_register.hpp"

#include "engine/data/content.hpp"
#include "game/enemies/enemy_dismemberable.hpp"
#include "game/enemies/enemy_object.hpp"
#include "game/enemies/explosive_barrel.hpp"
#include "game/enemies/hostage_script.hpp"
#include "game/enemies/target_script.hpp"

namespace {

// True only when the immediate parent carries an EnemyStage; a stage further up does not count.
// Null and an object without a parent both give false, which lets CheckTarget pass in parents it
// has not tested.
bool IsStageEntry(const engine::Object* object) {
    const engine::Object* parent = object ? object->Parent() : nullptr;
    return parent && parent->GetComponent<EnemyStage>();
}

// Takes every object of the scene, not just dismemberable ones, and filters inside, because the
// two components are tested in both directions: a dismemberable enemy by its place, a
// dismemberment by its values and its partner on the same object.
void CheckDismemberable(const engine::SceneCheckContext& context, engine::Object& object) {
    if (object.GetComponent<EnemyDismemberable>() && !IsStageEntry(&object))
        context.Warn(object,
                     "a dismemberable enemy that is not a direct child of an EnemyStage is "
                     "never woken or counted by a stage");
    // Each EnemyDismemberment is judged on its own, so an object with two bad ones gets a warning
    // for each.
    for (auto* dismemberment : object.GetComponents<EnemyDismemberment>()) {
        // The warning quotes the value found: 0 and -1 both warn, 1 is the lowest that passes.
        if (dismemberment->AmountOfHits <= 0)
            context.Warn(object, "AmountOfHits is " + std::to_string(dismemberment->AmountOfHits) +
                                     ": no limb ever comes off; set it to 1 or more");
        if (!object.GetComponent<EnemyDismemberable>())
            context.Warn(object, "an EnemyDismemberment needs an EnemyDismemberable on its object");
    }
}

void CheckBarrel(const engine::SceneCheckContext& context, const ExplosiveBarrel& barrel) {
    const engine::Object& object = barrel.GetObject();
    // ExplosiveBarrel::Within compares with a strict less-than, so at radius 0 even something at
    // distance 0 is out of reach (0 < 0 is false). The field starts at 0, so a barrel whose data
    // leaves the radius out is reported here too.
    if (barrel.ExplosionRadius <= 0.0f)
        context.Warn(object,
                     "ExplosionRadius is 0 or less: the explosion reaches no enemy or barrel "
                     "and pushes every body in the scene at full strength");
    // PushBodies skips bodies by this tag and by nothing else; the barrel does not exclude its own
    // body in any other way.
    if (!object.CompareTag("Barrel"))
        context.Warn(object, "a barrel not tagged \"Barrel\" is thrown by its own explosion");
}

// The stage lists its direct children; a fallen target offers its parent, and
// with a hint icon its grandparent too.
void CheckTarget(const engine::SceneCheckContext& context, const TargetScript& target) {
    const engine::Object& object = target.GetObject();
    // With no stage above it, the question of which entry the target removes has no meaning, so
    // this one warning replaces all the others.
    if (!object.GetComponentInParent<EnemyStage>()) {
        context.Warn(object, "a target outside an EnemyStage is never raised");
        return;
    }
    const engine::Object* parent = object.Parent();
    // Two layouts pass. With stage > holder > target, the parent is the holder, a direct child of
    // the stage. With stage > holder > mount > target, the parent is the mount, which is no entry,
    // so the grandparent has to be, and that counts only when an icon is set. The test of parent
    // guards the call to Parent(), not IsStageEntry, which accepts null.
    bool listed = IsStageEntry(parent) ||
                  (target.FirstTargetIcon && parent && IsStageEntry(parent->Parent()));
    if (!listed)
        context.Warn(object,
                     "its stage never completes: a fallen target removes its parent (with a "
                     "FirstTargetIcon also its grandparent), which must be a direct child of "
                     "the EnemyStage");
    // One warning covers the three lists, however many of them are empty.
    if (target.HitSounds.empty() || target.ErectSounds.empty() || target.HiltSounds.empty())
        context.Warn(object,
                     "a target with an empty HitSounds, ErectSounds or HiltSounds is silent there");
    // Only this direction is reported. An icon without FirstTarget passes, and still widens the
    // layouts accepted above.
    if (target.FirstTarget && !target.FirstTargetIcon)
        context.Warn(object, "FirstTarget is set without a FirstTargetIcon to show");
}

// The reverse of the rule for dismemberable enemies: here being a direct child of the stage is the
// mistake. HostageScript::Die ends the game and reports nothing to a stage, so a hostage listed as
// an entry would stay listed.
void CheckHostage(const engine::SceneCheckContext& context, engine::Object& object) {
    if (object.GetComponent<HostageScript>() && IsStageEntry(&object))
        context.Warn(object,
                     "a hostage is listed as an entry of its EnemyStage, which then never "
                     "completes: place it under another object of the stop");
    if (object.GetComponent<EnemyObject>() && IsStageEntry(&object))
        context.Warn(object,
                     "an EnemyObject is listed as an entry of its EnemyStage, which never wakes "
                     "or removes it: the stage never completes");
}

void CheckHazards(const engine::SceneCheckContext& context) {
    // The visitor returns true whatever the checks found, so a warning does not alter the walk and
    // one pass reports everything.
    context.scene.VisitObjects([&](engine::Object& object) {
        CheckDismemberable(context, object);
        for (auto* barrel : object.GetComponents<ExplosiveBarrel>())
            CheckBarrel(context, *barrel);
        for (auto* target : object.GetComponents<TargetScript>())
            CheckTarget(context, *target);
        CheckHostage(context, object);
        return true;
    });
}

// The quoted names are the keys for data. The compiler checks the member pointers but not the
// strings, so renaming a C++ member leaves its key as it was, while changing a string breaks the
// data that uses it.
void RegisterDismemberable(engine::TypeRegistry& registry) {
    registry.Enum<EnemyMember>("EnemyMember", {{"head", EnemyMember::head},
                                               {"leftarm", EnemyMember::leftarm},
                                               {"rightarm", EnemyMember::rightarm},
                                               {"leftleg", EnemyMember::leftleg},
                                               {"rightleg", EnemyMember::rightleg},
                                               {"torso", EnemyMember::torso}});
    registry.Component<EnemyDismemberable>()
        .Field("Shooting", &EnemyDismemberable::Shooting)
        .Field("Standing", &EnemyDismemberable::Standing)
        .Field("Zombie", &EnemyDismemberable::Zombie)
        .Field("DelayStanding", &EnemyDismemberable::DelayStanding)
        .Field("Health", &EnemyDismemberable::Health)
        .Field("Speed", &EnemyDismemberable::Speed)
        .Field("ShootingPeriod", &EnemyDismemberable::ShootingPeriod)
        .Field("GunObject", &EnemyDismemberable::GunObject)
        .Field("MuzzleFlash", &EnemyDismemberable::MuzzleFlash)
        .Field("GunSound", &EnemyDismemberable::GunSound)
        .Field("HitSound", &EnemyDismemberable::HitSound)
        .Field("ReloadSound", &EnemyDismemberable::ReloadSound)
        .Field("Particle", &EnemyDismemberable::Particle)
        .Field("ExplosionCenter", &EnemyDismemberable::ExplosionCenter)
        .Field("PlayerRadius", &EnemyDismemberable::PlayerRadius)
        .Field("TurnOnSlowMotionWhenDie", &EnemyDismemberable::TurnOnSlowMotionWhenDie)
        .Field("SlowMotionScale", &EnemyDismemberable::SlowMotionScale)
        .Field("TimeToSlowDown", &EnemyDismemberable::TimeToSlowDown)
        .Field("SlowMotionDuration", &EnemyDismemberable::SlowMotionDuration)
        .Operation("Run", &EnemyDismemberable::Run)
        .Operation("TakeOutGun", &EnemyDismemberable::TakeOutGun)
        .Operation("UpdateHealth", &EnemyDismemberable::UpdateHealth)
        .Operation("StopShooting", &EnemyDismemberable::StopShooting)
        .Operation("Crawl", &EnemyDismemberable::Crawl)
        .Operation("Jump", &EnemyDismemberable::Jump)
        .Operation("Died", &EnemyDismemberable::Died)
        .Operation("PlayHitSound", &EnemyDismemberable::PlayHitSound)
        .Operation("ShowDamageParticle", &EnemyDismemberable::ShowDamageParticle)
        .Operation("Attack", &EnemyDismemberable::Attack)
        .Operation("Shoot", &EnemyDismemberable::Shoot)
        .Operation("HasShot", &EnemyDismemberable::HasShot)
        .Operation("ShowGun", &EnemyDismemberable::ShowGun)
        .Operation("ShootParticle", &EnemyDismemberable::ShootParticle);
    // ShootOffAllMembers is also what an exploding barrel calls directly on each dismemberment
    // within its radius.
    registry.Component<EnemyDismemberment>()
        .Field("RightArm", &EnemyDismemberment::RightArm)
        .Field("LeftArm", &EnemyDismemberment::LeftArm)
        .Field("RightLeg", &EnemyDismemberment::RightLeg)
        .Field("LeftLeg", &EnemyDismemberment::LeftLeg)
        .Field("Head", &EnemyDismemberment::Head)
        .Field("RightArmDummy", &EnemyDismemberment::RightArmDummy)
        .Field("LeftArmDummy", &EnemyDismemberment::LeftArmDummy)
        .Field("RightLegDummy", &EnemyDismemberment::RightLegDummy)
        .Field("LeftLegDummy", &EnemyDismemberment::LeftLegDummy)
        .Field("HeadDummy", &EnemyDismemberment::HeadDummy)
        .Field("HeadPiecesDummy", &EnemyDismemberment::HeadPiecesDummy)
        .Field("Ragdoll", &EnemyDismemberment::Ragdoll)
        .Field("BlodoParticle", &EnemyDismemberment::BlodoParticle)
        .Field("RipForce", &EnemyDismemberment::RipForce)
        .Field("AmountOfHits", &EnemyDismemberment::AmountOfHits)
        .Field("HeadExplosionForce", &EnemyDismemberment::HeadExplosionForce)
        .Operation("ShootOffAllMembers", &EnemyDismemberment::ShootOffAllMembers);
    registry.Component<ShootableLimbScript>().Field("Type", &ShootableLimbScript::Type);
}

void RegisterHazards(engine::TypeRegistry& registry) {
    // Only what the scene sets is a field. Source and the lists of enemies, barrels and bodies are
    // filled in OnCreated, where Gather appends without clearing, so entries loaded from data
    // would be in a list twice. Explode does not test exploded; the contact and trigger handlers
    // and the delayed routine do that before calling it, and a caller by name gets a full
    // explosion each time.
    registry.Component<ExplosiveBarrel>()
        .Field("ExplosionRadius", &ExplosiveBarrel::ExplosionRadius)
        .Field("ExplosionForce", &ExplosiveBarrel::ExplosionForce)
        .Field("ExplosionDelay", &ExplosiveBarrel::ExplosionDelay)
        .Field("Particle", &ExplosiveBarrel::Particle)
        .Field("ExplosionSound", &ExplosiveBarrel::ExplosionSound)
        .Operation("Explode", &ExplosiveBarrel::Explode)
        .Operation("ExplodeWithDelay", &ExplosiveBarrel::ExplodeWithDelay);
    registry.Component<TargetScript>()
        .Field("FirstTarget", &TargetScript::FirstTarget)
        .Field("FirstTargetIcon", &TargetScript::FirstTargetIcon)
        .Field("TargetContainer", &TargetScript::TargetContainer)
        .Field("time_before_player", &TargetScript::time_before_player)
        .Field("rotation_time_up", &TargetScript::rotation_time_up)
        .Field("rotation_time_down", &TargetScript::rotation_time_down)
        .Field("HitSounds", &TargetScript::HitSounds)
        .Field("ErectSounds", &TargetScript::ErectSounds)
        .Field("HiltSounds", &TargetScript::HiltSounds)
        .Operation("Erect", &TargetScript::Erect)
        .Operation("ErectTargetSound", &TargetScript::ErectTargetSound)
        .Operation("HitTargetSound", &TargetScript::HitTargetSound)
        .Operation("HiltTargetSound", &TargetScript::HiltTargetSound);
    // Shares three list names with TargetScript, but CheckTarget reads only the lists of
    // TargetScript: an empty one here gives no warning.
    registry.Component<TargetSounds>()
        .Field("HitSounds", &TargetSounds::HitSounds)
        .Field("ErectSounds", &TargetSounds::ErectSounds)
        .Field("HiltSounds", &TargetSounds::HiltSounds)
        .Operation("ErectTarget", &TargetSounds::ErectTarget)
        .Operation("HitTarget", &TargetSounds::HitTarget)
        .Operation("HiltTarget", &TargetSounds::HiltTarget);
    registry.Component<HostageScript>()
        .Field("SaveMeCanvas", &HostageScript::SaveMeCanvas)
        .Operation("Die", &HostageScript::Die);
    // Has no fields because it finds its hostage among its parents when created; it must be
    // registered all the same for data to place it on a limb.
    registry.Component<HostageMemberScript>();
}

void RegisterEnemyObject(engine::TypeRegistry& registry) {
    // Standing and isStanding are two separate keys that differ only in their prefix, so data must
    // name the one it means.
    registry.Component<EnemyObject>()
        .Field("EnemyAnimator", &EnemyObject::EnemyAnimator)
        .Field("ArrowDummy", &EnemyObject::ArrowDummy)
        .Field("ArrowProxy", &EnemyObject::ArrowProxy)
        .Field("Weapon", &EnemyObject::Weapon)
        .Field("FollowingArrow", &EnemyObject::FollowingArrow)
        .Field("Standing", &EnemyObject::Standing)
        .Field("isStanding", &EnemyObject::isStanding)
        .Field("Shooting", &EnemyObject::Shooting)
        .Field("DelayStanding", &EnemyObject::DelayStanding)
        .Field("ShootingPeriod", &EnemyObject::ShootingPeriod)
        .Operation("Run", &EnemyObject::Run)
        .Operation("TakeOutGun", &EnemyObject::TakeOutGun)
        .Operation("Attack", &EnemyObject::Attack)
        .Operation("Shoot", &EnemyObject::Shoot)
        .Operation("HasShot", &EnemyObject::HasShot)
        .Operation("ShowGun", &EnemyObject::ShowGun)
        .Operation("ShootParticle", &EnemyObject::ShootParticle)
        .Operation("ShowDamageParticle", &EnemyObject::ShowDamageParticle)
        .Operation("ArrowStuck", &EnemyObject::ArrowStuck)
        .Operation("ChangeArrowDummy", &EnemyObject::ChangeArrowDummy);
}

}  // namespace

// A new hazard component needs its fields in one of these helpers and, if its layout or values can
// be wrong, a call in CheckHazards.
void RegisterHazardTypes(engine::TypeRegistry& registry) {
    RegisterDismemberable(registry);
    RegisterHazards(registry);
    RegisterEnemyObject(registry);
    engine::SceneChecks::Add("hazards", CheckHazards);
}
