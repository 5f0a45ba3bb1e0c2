#pragma once
// What a player carries into a level after playing every level before it in
// order and taking each weapon offered: the bar fills every N levels and each
// full bar offers the next weapon of the scene's list. Read it on a scene whose
// store owns nothing yet (the list still holds every weapon in unlock order).

#include <string>

#include "game/progression/weapon_unlocking.hpp"

namespace testing_support {

// `index` is the level's build index, from 1. Empty when the scene has no bar,
// no default weapon, or lists too few weapons for that level.
inline std::string ProgressionWeapon(const WeaponUnlocking& unlocking, int index) {
    if (unlocking.N <= 0 || !unlocking.DefaultWeapon || index < 1) return "";
    const int offered = (index - 1) / unlocking.N;
    if (offered == 0) return unlocking.DefaultWeapon->WeaponID;
    if (offered > static_cast<int>(unlocking.Weapons.size())) return "";
    const WeaponRef& weapon = unlocking.Weapons[static_cast<std::size_t>(offered - 1)];
    return weapon ? weapon->WeaponID : "";
}

}  // namespace testing_support
