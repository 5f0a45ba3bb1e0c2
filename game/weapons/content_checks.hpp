#pragma once
// Checks of weapon content that loads but does not play, registered by
// RegisterWeaponTypes.
//
// The scene check warns when a weapon's shots are silent: a WeaponController
// with no GunSounds that can play, a WeaponScript with no CrossbowSounds that
// can, and any weapon sounds component that plays nothing.

void AddWeaponSceneChecks();
