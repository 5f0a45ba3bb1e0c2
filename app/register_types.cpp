#include "app/register_types.hpp"

#include "app/demo_components.hpp"
#include "game/flow/register.hpp"

namespace railstrike {

void RegisterAllTypes(engine::TypeRegistry& registry) {
    // Each folder describes its own types; later folders may rely on earlier ones.
    RegisterDemoTypes(registry);
    RegisterFlowTypes(registry);
}

}  // namespace railstrike
