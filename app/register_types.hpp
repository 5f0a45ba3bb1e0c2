#pragma once
// The one place that makes every component and asset type known to scene files.

namespace engine {
class TypeRegistry;
}

namespace railstrike {

void RegisterAllTypes(engine::TypeRegistry& registry);
// Into the global registry, which scene files are read with.
void RegisterAllTypes();

}  // namespace railstrike
