#pragma once

#include "engine/data/type_registry.hpp"

namespace engine {

// Bodies, colliders and joints, for scene files.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace engine
