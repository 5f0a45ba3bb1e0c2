#include "game/weapons/checks.hpp"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/data/content.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/weapon_animations.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "game/weapons/weapon_script.hpp"
#include "game/weapons/weapon_sounds.hpp"

namespace {

// Automatic fire always takes the pooled path; single shots go by the type.
bool FiresFromPool(const WeaponSO& weapon) {
    return weapon.Automatic || weapon.Type == WeaponType::Bullet ||
           weapon.Type == WeaponType::SlicingArrow;
}

std::string Number(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string Named(const engine::TemplateRef& made) {
    return "\"" + made->Source() + "\"";
}

// The root of a template field's copies, or nullptr after reporting `missing` at it.
const engine::Object* RootOf(const engine::TemplateRef& made, const engine::ReadContext& at,
                             const char* missing) {
    if (made) return &made->Root();
    at.Error(missing);
    return nullptr;
}

// A pooled projectile is launched by its body; one made per shot flies under
// its ArrowScript. Both are read on the copy's root.
void CheckAmmo(const WeaponSO& weapon, const engine::ReadContext& context) {
    const engine::ReadContext at = context.At("Ammo");
    const engine::Object* root =
        RootOf(weapon.Ammo, at, "no projectile template: the weapon fires nothing");
    if (!root) return;
    if (FiresFromPool(weapon) && !root->GetComponent<engine::RigidBody>())
        at.Error("the projectile " + Named(weapon.Ammo) +
                 " has no RigidBody on its root: pooled shots are placed at the muzzle and "
                 "never move");
    if (!FiresFromPool(weapon) && !root->GetComponent<ArrowScript>())
        at.Error("the projectile " + Named(weapon.Ammo) +
                 " has no ArrowScript on its root: an arrow or disc made per shot never moves");
}

// Equipping adds AmmoPool - 1 projectiles to the pool: below 2 it adds none.
void CheckPoolAndSpeed(const WeaponSO& weapon, const engine::ReadContext& context) {
    if (FiresFromPool(weapon) && weapon.AmmoPool < 2)
        context.At("AmmoPool")
            .Error("AmmoPool " + std::to_string(weapon.AmmoPool) +
                   " leaves the pool empty (equipping adds AmmoPool - 1 projectiles) and "
                   "this weapon fires from the pool, as Bullet, SlicingArrow and automatic "
                   "weapons do: it fires nothing; use at least 2");
    if (!(weapon.AmmoSpeed > 0.0f))
        context.At("AmmoSpeed")
            .Error("AmmoSpeed " + Number(weapon.AmmoSpeed) +
                   ": projectiles leave the muzzle standing or backwards and never reach a "
                   "target; use a speed above 0 (units per second)");
}

// The rate only matters when the press is held.
void CheckRate(const WeaponSO& weapon, const engine::ReadContext& context) {
    if (!weapon.Automatic || weapon.BulletsPerMinute > 0) return;
    context.At("BulletsPerMinute")
        .Warning(weapon.BulletsPerMinute == 0
                     ? "BulletsPerMinute 0 on an automatic weapon: a held press fires only "
                       "its opening shot"
                     : "BulletsPerMinute " + std::to_string(weapon.BulletsPerMinute) +
                           " on an automatic weapon: a held press fires a shot every frame");
}

// Every shot leaves from the muzzle of the equipped model's first WeaponModel;
// an Arrow weapon's single shot is let through by each reload the model holds.
void CheckModel(const WeaponSO& weapon, const engine::ReadContext& context) {
    const engine::ReadContext at = context.At("WeaponModel");
    const engine::Object* root =
        RootOf(weapon.WeaponModel, at,
               "no model: shots leave from the model's muzzle, so the weapon "
               "fires nothing");
    if (!root) return;
    const auto* model = root->GetComponentInChildren<WeaponModel>(true);
    if (!model || !model->Muzzle) {
        at.Error("the model " + Named(weapon.WeaponModel) +
                 (model ? "'s WeaponModel has no Muzzle" : " holds no WeaponModel") +
                 ": shots have nowhere to leave from, so the weapon fires nothing");
        return;
    }
    if (weapon.Type != WeaponType::Arrow || weapon.Automatic) return;
    const bool crossbow = root->GetComponentInChildren<CrossbowAnimation>(true) != nullptr;
    const bool bow = root->GetComponentInChildren<BowAnimation>(true) != nullptr;
    if (!crossbow && !bow)
        at.Error("the model " + Named(weapon.WeaponModel) +
                 " holds neither a CrossbowAnimation nor a BowAnimation: an Arrow weapon "
                 "fires only through one of them, so it fires nothing");
    if (crossbow && bow)
        at.Warning("the model " + Named(weapon.WeaponModel) +
                   " holds both a CrossbowAnimation and a BowAnimation: each tap fires two "
                   "arrows");
}

// Why a weapon sounds component is never heard, or "" when it can be: it plays
// once on top on the first AudioSource of its own object.
std::string SourceFault(const engine::Object& object) {
    const auto* source = object.GetComponent<engine::AudioSource>();
    if (!source) return "there is no AudioSource on its object";
    if (!source->Enabled()) return "the AudioSource on its object is disabled";
    if (source->Volume <= 0.0f) return "the AudioSource on its object has a Volume of 0";
    return "";
}

// Warns at `object` when its sounds component of `type` plays nothing.
void WarnIfSilent(const engine::SceneCheckContext& context, const engine::Object& object,
                  const std::string& type, const char* clip_fault) {
    std::string fault = SourceFault(object);
    if (fault.empty() && clip_fault) fault = clip_fault;
    if (!fault.empty()) context.Warn(object, type + " plays nothing: " + fault);
}

const char* GunShotsFault(const GunSounds& sounds) {
    const auto choices = std::min<std::size_t>(GunSounds::kShotChoices, sounds.GunShots.size());
    const auto first = sounds.GunShots.begin();
    bool any = std::any_of(first, first + static_cast<std::ptrdiff_t>(choices),
                           [](const engine::ClipRef& clip) { return clip != nullptr; });
    return any ? nullptr : "GunShots has no clips among its first ten";
}

void CheckSoundsOn(const engine::SceneCheckContext& context, const engine::Object& object) {
    for (const auto* gun : object.GetComponents<GunSounds>())
        WarnIfSilent(context, object, "GunSounds", GunShotsFault(*gun));
    for (const auto* crossbow : object.GetComponents<CrossbowSounds>())
        WarnIfSilent(context, object, "CrossbowSounds",
                     crossbow->ShootSound ? nullptr : "ShootSound is empty");
    for (const auto* arrow : object.GetComponents<ArrowSounds>())
        WarnIfSilent(context, object, "ArrowSounds",
                     arrow->ArrowImpact ? nullptr : "ArrowImpact is empty");
}

// Handlers are added when a sounds component is created, so only those on
// objects active at load hear the first shots. One that is there but silent
// is warned about at its own object.
void CheckWeaponSounds(const engine::SceneCheckContext& context) {
    std::vector<const engine::Object*> controllers, scripts;
    bool gun_sounds = false, crossbow_sounds = false;
    context.scene.VisitObjects([&](engine::Object& object) {
        if (object.GetComponent<WeaponController>()) controllers.push_back(&object);
        if (object.GetComponent<WeaponScript>()) scripts.push_back(&object);
        if (!object.ActiveInHierarchy()) return true;
        gun_sounds |= object.GetComponent<GunSounds>() != nullptr;
        crossbow_sounds |= object.GetComponent<CrossbowSounds>() != nullptr;
        CheckSoundsOn(context, object);
        return true;
    });
    if (!gun_sounds)
        for (const auto* object : controllers)
            context.Warn(*object,
                         "no GunSounds on an object active at load: this WeaponController's "
                         "shots and reloads are silent");
    if (!crossbow_sounds)
        for (const auto* object : scripts)
            context.Warn(*object,
                         "no CrossbowSounds on an object active at load: this WeaponScript's "
                         "shots are silent");
}

}  // namespace

void CheckWeaponDefinition(const WeaponSO& weapon, const engine::ReadContext& context) {
    CheckModel(weapon, context);
    CheckAmmo(weapon, context);
    CheckPoolAndSpeed(weapon, context);
    CheckRate(weapon, context);
}

void AddWeaponSceneChecks() {
    engine::SceneChecks::Add("weapons", CheckWeaponSounds);
}
