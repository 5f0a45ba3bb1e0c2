#pragma once

namespace engine {
class TypeRegistry;
}

// The game-flow components and the GameStatus enumeration, for scene files.
void RegisterFlowTypes(engine::TypeRegistry& registry);
