#pragma once

// Validation warnings for route set-ups that load but never work: a waypoint
// without a WaypointScript or an EnemyStage, a jump without a path or speed, a
// player controller missing a partner, a level without its route or movement.
// Added to SceneChecks by RegisterRouteTypes.
void AddRouteSceneChecks();
