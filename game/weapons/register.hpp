#pragma once

#include "engine/data/type_registry.hpp"

// The weapon definitions, projectiles, the weapon controller and per-weapon
// firing component, the weapon animations and sounds, for data files.
void RegisterWeaponTypes(engine::TypeRegistry& registry);
