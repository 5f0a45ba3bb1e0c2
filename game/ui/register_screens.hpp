#pragma once

#include "engine/data/type_registry.hpp"

// The screen switcher, its sounds, the score pop-ups and the money paid for
// hits. Called by RegisterGameUiTypes.
void RegisterScreenTypes(engine::TypeRegistry& registry);
