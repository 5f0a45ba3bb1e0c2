#pragma once
// The route: an object carrying WaypointsManager whose direct children are the
// waypoints, in visiting order. A waypoint may hold an EnemyStage (on itself or
// below) whose direct children are the entries to clear before moving on.

#include <memory>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/kits/paths_bezier.hpp"
#include "game/flow/game_status.hpp"

class EnemyStage;
class GameManager;
class WaypointsManager;

class WaypointScript : public engine::Component {
  public:
    bool SlowMotion = false;
    float SlowMotionScale = 0.0f;
    float SlowMotionTimeToSlowDown = 0.0f;
    float SlowMotionDuration = 0.0f;
    std::shared_ptr<const engine::BezierPath> JumpPath;  // in world space
    bool Reload = false;
    float Delay = 0.0f;  // seconds of scaled time after the stage is cleared
    bool Jump = false;
    float JumpSpeed = 0.0f;  // units per second along JumpPath
    engine::Ref<engine::Object> JumpingPoint;
    engine::Ref<EnemyStage> Stage;

  protected:
    void OnStart() override;
};

class WaypointsManager : public engine::Component {
  public:
    static inline engine::Event<> OnStageComlpeted;

    std::vector<engine::Ref<WaypointScript>> Waypoints;
    std::vector<engine::Ref<EnemyStage>> Stages;  // parallel to Waypoints
    int32_t current_index = 0;
    engine::Ref<WaypointScript> CurrentWaypoint;
    bool TurnOffInGame = false;
    engine::Ref<GameManager> Game;

    // Straight-line length of the route, and of the legs set off on so far.
    float Distance() const { return distance_; }
    float TravelledDistance() const { return travelled_distance_; }

    WaypointScript* FirstWaypoint();
    // The next waypoint, or nullptr after the last one (the status is then `win`).
    WaypointScript* NextWaypoint();
    void PlayerArrived();
    void StageCompleted(EnemyStage* stage);

  protected:
    void OnStart() override;
    void OnDestroyed() override;

  private:
    engine::Routine StageComplete();
    void WakeFirstStopOnPlay(GameStatus status);

    float distance_ = 0.0f;
    bool waiting_for_play_ = false;
    float travelled_distance_ = 0.0f;
};

class EnemyStage : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Object>> Enemies;
    engine::Ref<WaypointsManager> Waypoints;
    engine::Ref<engine::Object> Player;
    engine::Ref<WaypointScript> Waypoint;

    void PlayerArrived();
    // Only an object listed in Enemies shortens the list; an empty list reports
    // the stage cleared, every time.
    void RemoveEnemy(engine::Object* enemy);

  protected:
    void OnCreated() override;

  private:
    engine::Routine StageComlpetedDelayed();
};
