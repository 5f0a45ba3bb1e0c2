#pragma once

namespace engine {
class TypeRegistry;
}

// The enemies, their limbs and companions, for data files.
void RegisterEnemyTypes(engine::TypeRegistry& registry);
