#pragma once

namespace engine {
class TypeRegistry;
}

// The route's components (waypoints, stages, movement) and its content checks.
void RegisterRouteTypes(engine::TypeRegistry& registry);
