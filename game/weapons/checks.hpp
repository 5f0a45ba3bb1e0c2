#pragma once
// Checks of weapon content that loads but does not play. Both are registered by
// RegisterWeaponTypes.
//
// CheckWeaponDefinition runs on every WeaponSO file as it loads (validation and
// a level alike). Errors where the weapon can fire nothing that reaches a
// target: no projectile template, or one that cannot move; a pooled weapon
// (Bullet, SlicingArrow, any automatic one) whose AmmoPool leaves the pool
// empty; AmmoSpeed 0 or less; no model, or a model without a muzzle (every shot
// leaves from the model's muzzle); an Arrow weapon without the crossbow's or
// bow's reload that gates it. Warnings where it fires, but oddly: an automatic
// weapon's BulletsPerMinute of 0 (the opening shot only) or below (a shot
// every frame), an Arrow model with both reloads (two arrows a tap).
//
// The scene check warns when a weapon's shots are silent: a WeaponController
// with no GunSounds that can play, a WeaponScript with no CrossbowSounds that
// can, and any weapon sounds component that plays nothing.

#include "engine/data/read_context.hpp"
#include "game/weapons/weapon_definitions.hpp"

void CheckWeaponDefinition(const WeaponSO& weapon, const engine::ReadContext& context);
void AddWeaponSceneChecks();
