#pragma once

#include "engine/data/type_registry.hpp"

// The HUD's progress bar and the scene's ambience (footsteps, fog, sun).
// Called by RegisterRouteTypes.
void RegisterProgressAndAmbienceTypes(engine::TypeRegistry& registry);
