#pragma once

#include "engine/data/type_registry.hpp"

// The game-flow components and the GameStatus enumeration, for scene files.
void RegisterFlowTypes(engine::TypeRegistry& registry);
