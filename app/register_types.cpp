/*
 * Fills a type registry by passing it to the register function of each engine module, then the
 * demo types, then each game module. The overload without arguments does the same for the global
 * registry.
 */
#include "app/register_types.hpp"

#include "app/demo_components.hpp"
#include "engine/animation/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/kits/register.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/register.hpp"
#include "engine/ui/register.hpp"
#include "game/enemies/register.hpp"
#include "game/flow/register.hpp"
#include "game/progression/register.hpp"
#include "game/route/register.hpp"
#include "game/services/register.hpp"
#include "game/ui/register.hpp"
#include "game/weapons/register.hpp"

namespace railstrike {

void RegisterAllTypes(engine::TypeRegistry& registry) {
    // Each folder describes its own types; later folders may rely on earlier ones.
    engine::RegisterAnimationTypes(registry);
    engine::RegisterAudioTypes(registry);
    engine::RegisterKitTypes(registry);
    engine::RegisterPhysicsTypes(registry);
    engine::RegisterRenderTypes(registry);
    engine::RegisterUiTypes(registry);
    // The engine's types are all in place from here on; the program's own follow.
    RegisterDemoTypes(registry);
    RegisterFlowTypes(registry);
    RegisterServiceTypes(registry);
    RegisterGameUiTypes(registry);
    RegisterRouteTypes(registry);
    RegisterWeaponTypes(registry);
    RegisterProgressionTypes(registry);
    RegisterEnemyTypes(registry);
}

// RunValidate and the Session constructor call this before any content is read, so that the types
// named there are already known.
void RegisterAllTypes() {
    RegisterAllTypes(engine::TypeRegistry::Global());
}

}  // namespace railstrike
