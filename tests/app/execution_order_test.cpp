// The frame order the game depends on, as the registry hands it to the engine
// once every type is registered.

#include <gmock/gmock.h>

#include <string>

#include "app/register_types.hpp"
#include "engine/core/component_type.hpp"
#include "engine/data/type_registry.hpp"

namespace {

// Both tests compare orders through this lookup in a registry they have just filled. A name that
// is missing, or present without component data, records a failure and yields 0, so the caller's
// comparison still runs and may pass or fail by chance; the message given here names the real
// cause.
int OrderOf(const engine::TypeRegistry& registry, const std::string& type) {
    const engine::TypeInfo* info = registry.Find(type);
    EXPECT_TRUE(info && info->component) << type << " is not a registered component";
    return info && info->component ? info->component->execution_order : 0;
}

TEST(ExecutionOrder, EveryDependencyOfOneTypeOnAnotherRunsInItsOrder) {
    engine::TypeRegistry registry;
    railstrike::RegisterAllTypes(registry);
    struct Dependency {
        const char* first;
        const char* then;
        const char* why;
    };
    // The pairs chain: LevelManager before WeaponUnlocking and WeaponUnlocking before
    // WeaponController also put LevelManager before WeaponController, with no row of its own.
    const Dependency dependencies[] = {
        {"GameManager", "LevelManager", "any component may ask for a slow motion when created"},
        {"LevelManager", "LevelsPanelScript", "the panel reads the build index when created"},
        {"LevelManager", "WeaponUnlocking", "the unlocking finds the level manager when created"},
        {"WeaponUnlocking", "WeaponController", "the controller keeps the weapon chosen for it"},
        {"PlayerController", "WeaponController", "a press is fired before the weapon looks at it"},
        {"PlayerController", "BowAnimation", "the shot sees the bow not yet reloading"},
        {"PlayerController", "CrossbowAnimation", "the shot sees the crossbow not yet reloading"},
    };
    for (const Dependency& dependency : dependencies) {
        SCOPED_TRACE(std::string(dependency.first) + " before " + dependency.then + ": " +
                     dependency.why);
        // The comparison is strict, so two types sharing one order fail too. EXPECT lets the
        // remaining pairs be checked after a failure.
        EXPECT_LT(OrderOf(registry, dependency.first), OrderOf(registry, dependency.then));
    }
}

TEST(ExecutionOrder, TheGameManagerComesBeforeEveryOtherComponentType) {
    engine::TypeRegistry registry;
    railstrike::RegisterAllTypes(registry);
    const int first = OrderOf(registry, "GameManager");
    for (const std::string& name : registry.ComponentNames()) {
        // Without this skip the strict comparison would set GameManager against itself and fail.
        if (name == "GameManager") continue;
        EXPECT_LT(first, OrderOf(registry, name)) << name;
    }
}

}  // namespace
