#include "game/weapons/content_checks.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/data/content.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "game/weapons/weapon_script.hpp"
#include "game/weapons/weapon_sounds.hpp"

namespace {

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

void AddWeaponSceneChecks() {
    engine::SceneChecks::Add("weapons", CheckWeaponSounds);
}
