#pragma once

#include "engine/data/type_registry.hpp"

// The enemies, their limbs and companions, for data files.
void RegisterEnemyTypes(engine::TypeRegistry& registry);
