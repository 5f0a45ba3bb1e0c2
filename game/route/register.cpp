/*
 * Tells the type registry which route components exist, and which of their fields and methods can
 * be reached by name. Members that a component looks up or computes for itself are mostly left
 * out. The progress and ambience types are passed on to their own function, and the scene checks
 * are added at the end, so one call sets up the whole route.
 */
#include "game/route/register.hpp"

#include "engine/data/type_registry.hpp"
#include "game/flow/execution_order.hpp"
#include "game/route/aim_mark.hpp"
#include "game/route/checks.hpp"
#include "game/route/player_controller.hpp"
#include "game/route/player_movement.hpp"
#include "game/route/register_ambience.hpp"
#include "game/route/waypoints.hpp"

void RegisterRouteTypes(engine::TypeRegistry& registry) {
    // The quoted names are separate from the members: renaming a member leaves its string as it
    // was. Stage and JumpingPoint are absent because OnStart finds them among the children.
    registry.Component<WaypointScript>()
        .Field("SlowMotion", &WaypointScript::SlowMotion)
        .Field("SlowMotionScale", &WaypointScript::SlowMotionScale)
        .Field("SlowMotionTimeToSlowDown", &WaypointScript::SlowMotionTimeToSlowDown)
        .Field("SlowMotionDuration", &WaypointScript::SlowMotionDuration)
        .Field("JumpPath", &WaypointScript::JumpPath)
        .Field("Reload", &WaypointScript::Reload)
        .Field("Delay", &WaypointScript::Delay)
        .Field("Jump", &WaypointScript::Jump)
        .Field("JumpSpeed", &WaypointScript::JumpSpeed);
    registry.Component<WaypointsManager>().Field("TurnOffInGame", &WaypointsManager::TurnOffInGame);
    // Has no fields: its entries, player, waypoint and route are all looked up in OnCreated.
    registry.Component<EnemyStage>();
    // JumpingSpeed is left out because each jump overwrites it with the waypoint's JumpSpeed.
    registry.Component<PlayerMovement>()
        .Field("WalkingSpeed", &PlayerMovement::WalkingSpeed)
        .Field("FallingSpeed", &PlayerMovement::FallingSpeed)
        .Field("TimeBeforeLanding", &PlayerMovement::TimeBeforeLanding)
        .Operation("MovePlayer", &PlayerMovement::MovePlayer)
        .Operation("PlayerLanded", &PlayerMovement::PlayerLanded)
        .Operation("FootStep", &PlayerMovement::FootStep);
    // DecideOffset waits for the first frame, so it doesn't depend on whether this component
    // starts before the weapon controller.
    registry.Component<PlayerController>()
        .ExecutionOrder(FrameOrder::PlayerController)
        .Field("Weapon", &PlayerController::Weapon)
        .Field("MainCamera", &PlayerController::MainCamera)
        .Field("WeaponContainer", &PlayerController::WeaponContainer)
        .Field("WeaponDirectionOffsetY", &PlayerController::WeaponDirectionOffsetY)
        .Field("TimeToMoveBack", &PlayerController::TimeToMoveBack)
        .Field("TimeToStay", &PlayerController::TimeToStay)
        .Field("TimeToStaySlowMotion", &PlayerController::TimeToStaySlowMotion)
        .Field("AmountOfEnemyShotsBeforeDie", &PlayerController::AmountOfEnemyShotsBeforeDie)
        .Operation("GetShot", &PlayerController::GetShot)
        .Operation("Die", &PlayerController::Die)
        .Operation("PlayerStopped", &PlayerController::PlayerStopped)
        .Operation("PlayerMoved", &PlayerController::PlayerMoved);
    registry.Component<AimMark>()
        .Field("Mark", &AimMark::Mark)
        .Field("HoldSeconds", &AimMark::HoldSeconds)
        .Field("FadeSeconds", &AimMark::FadeSeconds);
    // PlayerAnimator is taken from the same object in OnStart.
    registry.Component<PlayerStats>()
        .Field("Health", &PlayerStats::Health)
        .Operation("TakeDamage", &PlayerStats::TakeDamage);
    RegisterProgressAndAmbienceTypes(registry);
    AddRouteSceneChecks();
}
