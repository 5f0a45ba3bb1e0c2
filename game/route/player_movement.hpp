#pragma once
// Carries the player's character from waypoint to waypoint: each time the
// current stage is cleared it asks the route for the next waypoint and walks
// there in a straight line or jumps along the waypoint's path, in scaled time.

#include <memory>

#include "engine/animation/animator.hpp"
#include "engine/core/event.hpp"
#include "engine/core/world.hpp"
#include "engine/kits/paths_bezier.hpp"
#include "game/route/player_controller_hooks.hpp"
#include "game/route/waypoints.hpp"

class PlayerMovement : public engine::Component {
  public:
    static inline engine::Event<> OnPlayerMoved;
    static inline engine::Event<> OnPlayerStopped;
    static inline engine::Event<> OnFootStep;

    engine::Ref<WaypointScript> CurrentWaypoint;
    engine::Ref<PlayerControllerHooks> PlayerControl;  // the controller beside this component
    engine::Ref<engine::Animator> PlayerAnimator;
    std::shared_ptr<const engine::BezierPath> JumpPath;
    bool Jumping = false;
    float distanceTravelled = 0.0f;
    engine::Ref<WaypointsManager> Waypoints;
    float WalkingSpeed = 0.0f;  // units per second of scaled time
    float JumpingSpeed = 0.0f;
    float FallingSpeed = 0.0f;       // read by nothing
    float TimeBeforeLanding = 0.0f;  // read by nothing
    bool Moving = false;
    bool Reload = false;

    // The handler of WaypointsManager::OnStageComlpeted; a request while moving,
    // or while the status is not `playing`, is dropped.
    void MovePlayer();
    void PlayerLanded();  // called by the landing animation
    void FootStep();      // called by the walking animation

  protected:
    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    engine::Routine MoveToWaypoint();
    engine::Routine JumpToWaypoint();
    void SetBool(const char* name, bool value);
    float LegTime(float distance) const;
};
