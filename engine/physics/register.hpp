#pragma once

namespace engine {

class TypeRegistry;

// Bodies, colliders and joints, for scene files.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace engine
