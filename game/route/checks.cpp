/*
 * Warns about level set-ups that would load but misbehave without an error. AddRouteSceneChecks
 * registers CheckLevel under the name "route"; it visits the scene's objects once, checking
 * controllers and movers on the way and collecting routes for CheckRoute. What a whole level must
 * contain is tested last, since that needs the complete lists. The checks only report and change
 * nothing in the scene.
 */
#include "game/route/checks.hpp"

#include "engine/data/scene_checks.hpp"
#include "game/route/player_controller.hpp"
#include "game/route/player_movement.hpp"
#include "game/route/waypoints.hpp"

namespace {

void CheckRoute(const engine::SceneCheckContext& context, const WaypointsManager& route) {
    const engine::Object& object = route.GetObject();
    int waypoints = 0;
    // Looks at direct children only, so a WaypointScript deeper down is not counted.
    for (engine::Object* child : object.Children()) {
        auto* waypoint = child->GetComponent<WaypointScript>();
        if (!waypoint) {
            context.Warn(*child, "a child of the route without a WaypointScript is not a waypoint");
            // Skipped before the count, so a route whose children all lack the script gets a
            // warning for each child and one for having no waypoints.
            continue;
        }
        ++waypoints;
        if (waypoint->Jump && !waypoint->JumpPath)
            context.Warn(*child, "Jump is set but there is no JumpPath: the character will walk");
        // Tested apart from the missing JumpPath, so one waypoint can draw both warnings.
        if (waypoint->Jump && waypoint->JumpSpeed <= 0.0f)
            context.Warn(*child,
                         "Jump is set with a JumpSpeed of 0 or less: the jump lands at once");
        if (!child->GetComponentInChildren<EnemyStage>(true))
            context.Warn(*child, "no EnemyStage here: the route stops at this waypoint");
    }
    if (waypoints == 0) context.Warn(object, "the route has no waypoints");
}

// Each missing partner silently switches part of the controller off.
void CheckController(const engine::SceneCheckContext& context, const PlayerController& controller) {
    // The three tests are independent: a controller with nothing assigned yields three warnings at
    // once.
    const engine::Object& object = controller.GetObject();
    if (!controller.Weapon)
        context.Warn(object, "PlayerController has no Weapon: touches fire nothing");
    if (!controller.MainCamera)
        context.Warn(object, "PlayerController has no MainCamera: touches cannot be aimed");
    if (!controller.WeaponContainer)
        context.Warn(object, "PlayerController has no WeaponContainer: the weapon is never turned");
}

void CheckLevel(const engine::SceneCheckContext& context) {
    std::vector<WaypointsManager*> routes;
    std::vector<PlayerMovement*> movers;
    context.scene.VisitObjects([&](engine::Object& object) {
        // Asks for all components of the type, not just the first, so two routes on the same
        // object are also noticed as more than one.
        for (auto* route : object.GetComponents<WaypointsManager>())
            routes.push_back(route);
        for (auto* controller : object.GetComponents<PlayerController>())
            CheckController(context, *controller);
        for (auto* mover : object.GetComponents<PlayerMovement>()) {
            movers.push_back(mover);
            if (mover->WalkingSpeed <= 0.0f)
                context.Warn(object, "WalkingSpeed is 0 or less: every walk ends at once");
        }
        return true;
    });
    for (auto* route : routes)
        CheckRoute(context, *route);
    // The checks above apply to any scene, but only a scene with a build index of 1 or more has to
    // contain a route and a mover. A negative index is exempt as well as the boot scene's 0.
    if (context.scene.BuildIndex() <= 0) return;  // the boot scene is not a level
    if (routes.empty()) context.Warn("a level needs a route: no object carries a WaypointsManager");
    if (movers.empty()) context.Warn("a level needs the player's PlayerMovement");
    if (routes.size() > 1) context.Warn("more than one WaypointsManager: only the first is used");
}

}  // namespace

// CheckLevel is private to this file and takes part only once this function has been called.
void AddRouteSceneChecks() {
    engine::SceneChecks::Add("route", CheckLevel);
}
