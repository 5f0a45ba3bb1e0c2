#pragma once

#include "engine/data/type_registry.hpp"

// The player record, its money display and the weapon unlocking, for scene
// files. Needs the flow, widget and weapon types.
void RegisterProgressionTypes(engine::TypeRegistry& registry);
