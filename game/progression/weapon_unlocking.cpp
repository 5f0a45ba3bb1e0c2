/*
 * Keeps the owned weapons, the queue of those still to unlock and the bar towards the next one,
 * backed by the progress store. OnCreated splits the configured list into owned and not owned;
 * OnStart then advances the bar, restores the order of offers and equips the carried weapon. The
 * front of Weapons is the weapon on offer, copied into current_weapon_, so a change to the front
 * needs UpdateCurrentWeapon afterwards. TakeWeapon and Reject write their results to the store for
 * the next scene to pick up.
 */
#include "game/progression/weapon_unlocking.hpp"

#include <algorithm>
#include <cmath>

#include "engine/storage/store.hpp"

namespace {

bool Contains(const std::vector<WeaponRef>& weapons, const WeaponRef& weapon) {
    return std::find(weapons.begin(), weapons.end(), weapon) != weapons.end();
}

void Erase(std::vector<WeaponRef>& weapons, const WeaponRef& weapon) {
    auto found = std::find(weapons.begin(), weapons.end(), weapon);
    if (found != weapons.end()) weapons.erase(found);
}

// A damaged store may hold a NaN or an infinity: it counts as no progress, so
// the bar starts over instead of showing nonsense for ever.
float StoredPercentage() {
    float stored = engine::Store::GetFloat(WeaponUnlocking::kCurrentPercentageKey);
    return std::isfinite(stored) ? stored : 0.0f;
}

}  // namespace

// The division is done on integers before the cast, and the test for 0 keeps it from dividing by
// zero. N 4 gives 25; any N above 100 gives 0, so the bar would not move.
float WeaponUnlocking::ProgressStep() const {
    return N == 0 ? 0.0f : static_cast<float>(100 / N);
}

void WeaponUnlocking::OnCreated() {
    engine::World& world = GetObject().GetWorld();
    Levels = world.FindFirst<LevelManager>();
    Player = world.FindFirst<WeaponController>();
    LoadWeapons();
    CheckAvailability();
    AvailableWeapons.push_back(DefaultWeapon);
}

void WeaponUnlocking::LoadWeapons() {
    for (const WeaponRef& weapon : Weapons)
        if (weapon && engine::Store::GetString(weapon->WeaponID) == kAvailable)
            AvailableWeapons.push_back(weapon);
}

void WeaponUnlocking::CheckAvailability() {
    for (const WeaponRef& owned : AvailableWeapons)
        Erase(Weapons, owned);
    UpdateCurrentWeapon();
}

void WeaponUnlocking::UpdateCurrentWeapon() {
    current_weapon_ = Weapons.empty() ? WeaponRef() : Weapons.front();
}

// Runs before the weapon controller starts (execution order), so the controller
// finds the chosen weapon equipped and keeps it.
void WeaponUnlocking::OnStart() {
    current_level = Levels ? Levels->GetRealIndex() : 0;
    float stored = StoredPercentage();
    // The last level must be read here, before it is overwritten below, or each level would look
    // like a replay. A stored 0 does not count as a replay, so an empty or damaged bar still gets
    // its step.
    if (engine::Store::GetInt(kLastLevelKey) == current_level && stored != 0.0f)
        CurrentPercentage = stored;  // a replayed level adds no progress
    else
        GetCurrentPercentage();
    CheckLastUnlock();
    // CheckLastUnlock has just put the stored choice into DefaultWeapon, so this equips the
    // player's weapon rather than the configured one.
    ChangeWeapon(DefaultWeapon);
    engine::Store::SetInt(kLastLevelKey, current_level);
    if (!current_weapon_)
        CurrentPercentage = 0.0f;  // every weapon owned; the store keeps its value
}

// A full bar does not carry a remainder over: the next bar begins with one step.
void WeaponUnlocking::GetCurrentPercentage() {
    float progress = StoredPercentage();
    float step = ProgressStep();
    // With N 4 the bar goes 25, 50, 75, 100; the next sum, 125, is above 100 and gives 25. Exactly
    // 100 is kept, which is what shows a full bar.
    progress = progress + step > 100.0f ? step : progress + step;
    CurrentPercentage = progress;
    engine::Store::SetFloat(kCurrentPercentageKey, progress);
}

void WeaponUnlocking::CheckLastUnlock() {
    const std::string refused_next = engine::Store::GetString(kCurrentUnlockKey);
    // Walks a copy because the loop reorders Weapons. The refused-to weapon trades places with the
    // front one: {A, B, C} with C stored becomes {C, B, A}. No match leaves the configured order.
    const std::vector<WeaponRef> walk = Weapons;
    for (const WeaponRef& weapon : walk) {
        if (!weapon || weapon->WeaponID != refused_next || Weapons.front() == weapon) continue;
        std::iter_swap(Weapons.begin(), std::find(Weapons.begin(), Weapons.end(), weapon));
    }
    const std::string carried = engine::Store::GetString(kDefaultWeaponKey);
    // If the stored ID matches no owned weapon, DefaultWeapon stays as the scene set it.
    if (carried != kDefaultValue) {
        for (const WeaponRef& weapon : AvailableWeapons)  // the last match wins
            if (weapon && weapon->WeaponID == carried) DefaultWeapon = weapon;
    } else if (DefaultWeapon) {
        engine::Store::SetString(kDefaultWeaponKey, DefaultWeapon->WeaponID);
    }
    UpdateCurrentWeapon();
}

void WeaponUnlocking::ChangeWeapon(WeaponRef weapon) {
    DefaultWeapon = weapon;
    // An empty weapon clears DefaultWeapon but leaves the store and the equipped weapon alone.
    if (!weapon) return;
    engine::Store::SetString(kDefaultWeaponKey, weapon->WeaponID);
    if (WeaponController* controller = Player.Get()) controller->ChangeCurrentWeapon(weapon);
}

void WeaponUnlocking::TakeWeapon() {
    if (!current_weapon_) return;
    UnlockedWeapon = current_weapon_;
    if (WeaponController* controller = Player.Get())
        controller->ChangeCurrentWeapon(UnlockedWeapon);
    DefaultWeapon = UnlockedWeapon;
    engine::Store::SetString(kDefaultWeaponKey, UnlockedWeapon->WeaponID);
    // current_weapon_ is not moved on here, so a second call takes the same weapon again and stops
    // at this test instead of adding a duplicate.
    if (Contains(AvailableWeapons, UnlockedWeapon)) return;
    AvailableWeapons.push_back(UnlockedWeapon);
    Erase(Weapons, UnlockedWeapon);
    engine::Store::SetString(UnlockedWeapon->WeaponID, kAvailable);
}

void WeaponUnlocking::Reject() {
    // {A, B, C} becomes {B, A, C}, and B's ID is stored so that CheckLastUnlock brings it to the
    // front in the next scene. A single remaining weapon is simply offered again.
    if (Weapons.size() >= 2) std::swap(Weapons[0], Weapons[1]);
    UpdateCurrentWeapon();
    // This is not the key of the bar itself, so refusing leaves the stored progress unchanged.
    engine::Store::SetFloat(kPercentageKey, ProgressStep());
    if (current_weapon_) engine::Store::SetString(kCurrentUnlockKey, current_weapon_->WeaponID);
    if (LevelManager* levels = Levels.Get()) levels->LoadNextLevel();
}
