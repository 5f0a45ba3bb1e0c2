#pragma once

#include "engine/data/type_registry.hpp"

// The weapon definitions, projectiles and the weapon controller, for data files.
void RegisterWeaponTypes(engine::TypeRegistry& registry);
