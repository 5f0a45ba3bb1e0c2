#pragma once

#include "engine/data/type_registry.hpp"

// The dismemberable enemy, barrels, targets, hostages and the arrow-carrying
// variant, for data files; their scene checks.
void RegisterHazardTypes(engine::TypeRegistry& registry);
