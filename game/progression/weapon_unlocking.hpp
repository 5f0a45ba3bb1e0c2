#pragma once
// Which weapons the player owns, which one is offered next, how full the bar
// towards it is, and which weapon is carried into the level. Everything lasting
// is in the progress store; the lists are rebuilt from the scene's set-up and
// the store in every level scene.
//
// Store keys (kept as they are: stores written by earlier builds read the same):
//   "CurrentPercentage"  float    progress towards the next weapon, in percent
//   "LastLevel"          integer  zero-based number of the last level started
//   "DefaultWeapon"      string   WeaponID carried; "defaultValue" is replaced
//                                 by the configured default's WeaponID
//   "CurrentUnlock"      string   WeaponID offered first after a refusal
//   <WeaponID>           string   "available" once owned; never removed
//   "Percentage"         float    one progress step, written on every refusal

#include <cstdint>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "game/flow/level_manager.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "game/weapons/weapon_definitions.hpp"

class WeaponUnlocking : public engine::Component {
  public:
    static constexpr const char* kCurrentPercentageKey = "CurrentPercentage";
    static constexpr const char* kLastLevelKey = "LastLevel";
    static constexpr const char* kDefaultWeaponKey = "DefaultWeapon";
    static constexpr const char* kDefaultValue = "defaultValue";
    static constexpr const char* kCurrentUnlockKey = "CurrentUnlock";
    static constexpr const char* kAvailable = "available";
    static constexpr const char* kPercentageKey = "Percentage";

    // Set by the scene: the weapon carried when nothing is stored; after the
    // scene starts, the player's chosen weapon.
    WeaponRef DefaultWeapon;
    // Set by the scene in unlock order; after creation only those not owned,
    // the next to offer first.
    std::vector<WeaponRef> Weapons;
    engine::Ref<LevelManager> Levels;
    engine::Ref<WeaponController> Player;
    int32_t current_level = 0;
    int32_t level_index = 0;  // this level's place within the bar, read by the HUD's bar
    int32_t N = 0;            // levels that fill the bar once
    WeaponRef UnlockedWeapon;
    // Owned: the stored ones in configured order, then DefaultWeapon (not tested
    // for a duplicate), then any taken during the scene.
    std::vector<WeaponRef> AvailableWeapons;
    float CurrentPercentage = 0.0f;

    const WeaponRef& CurrentWeapon() const { return current_weapon_; }
    const WeaponRef& PreviewModel() const { return current_weapon_; }
    // 100 div N in whole numbers (N 3 gives 33, N 0 gives 0), as a float.
    float ProgressStep() const;

    void ChangeWeapon(WeaponRef weapon);
    // Need an offered weapon; without one (every weapon owned) TakeWeapon does
    // nothing and Reject only records the step and moves on.
    void TakeWeapon();
    void Reject();

  protected:
    void OnCreated() override;
    void OnStart() override;

  private:
    void LoadWeapons();
    void CheckAvailability();
    void GetCurrentPercentage();
    void CheckLastUnlock();
    void UpdateCurrentWeapon();

    WeaponRef current_weapon_;
};
