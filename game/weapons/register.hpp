#pragma once

namespace engine {
class TypeRegistry;
}

// The weapon definitions, projectiles, the weapon controller and per-weapon
// firing component, the weapon animations and sounds, for data files.
void RegisterWeaponTypes(engine::TypeRegistry& registry);
