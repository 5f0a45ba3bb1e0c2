#pragma once

#include "engine/data/type_registry.hpp"

// The route's components (waypoints, stages, movement) and its content checks.
void RegisterRouteTypes(engine::TypeRegistry& registry);
