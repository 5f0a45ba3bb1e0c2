#pragma once
// The one place that makes every component and asset type known to scene files.

#include "engine/data/type_registry.hpp"

namespace railstrike {

void RegisterAllTypes(engine::TypeRegistry& registry = engine::TypeRegistry::Global());

}  // namespace railstrike
