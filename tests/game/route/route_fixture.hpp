#pragma once
// Routes built in code, with stand-in enemies and a stand-in player controller
// that record what the route asks of them.

#include <gmock/gmock.h>

#include "../flow/flow_fixture.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/route/player_movement.hpp"
#include "game/route/register.hpp"
#include "game/route/stage_entries.hpp"
#include "game/route/waypoints.hpp"

namespace game_test {

class StandInEnemy : public engine::Component, public StageEnemy {
  public:
    int runs = 0;
    engine::Ref<engine::Object> player;
    void Run() override { ++runs; }
    void SetPlayer(engine::Ref<engine::Object> p) override { player = p; }
};

class StandInTarget : public engine::Component, public StageTarget {
  public:
    int erected = 0;
    void Erect() override { ++erected; }
};

class StandInController : public engine::Component, public PlayerControllerHooks {
  public:
    int stops = 0;
    void PlayerStopped() override { ++stops; }
};

class RouteWorld : public GameWorld {
  protected:
    RouteWorld() {
        UseExactFrames();
        RegisterRouteTypes(engine::TypeRegistry::Global());
        GameManager::ResetStatics();
        game_ = MakeGameManager();
        WaypointsManager::OnStageComlpeted.Add([this] { ++completions_; });
        level_ = Make("Level");
        level_->SetActive(false);
    }

    // A fresh world on the same exact clock, for one row of a table.
    void Restart() {
        UseExactFrames();
        GameManager::ResetStatics();
        game_ = MakeGameManager();
        route_ = nullptr;
        level_ = Make("Level");
        level_->SetActive(false);
    }

    // Everything of the level is built under an inactive object; activating it
    // creates all components in execution order, then scene order, as a load does.
    void Begin() { level_->SetActive(true); }

    engine::Object* Route() {
        if (!route_) route_ = Make("Route", level_);
        return route_;
    }
    WaypointsManager* Manager() { return route_->GetComponent<WaypointsManager>(); }

    // A waypoint at `position`; with a stage holding `enemies` stand-in enemies when
    // `enemies` >= 0 (0: an empty stage, a timed pause).
    WaypointScript* AddWaypoint(engine::Vec3 position, int enemies, float delay = 0.0f) {
        engine::Object* waypoint = Make("Waypoint " + std::to_string(++waypoint_count_), Route());
        waypoint->transform.SetPosition(position);
        auto* script = waypoint->AddComponent<WaypointScript>();
        script->Delay = delay;
        if (enemies >= 0) {
            engine::Object* stage = Make("Stage", waypoint);
            for (int i = 0; i < enemies; ++i)
                Make("Enemy " + std::to_string(i), stage)->AddComponent<StandInEnemy>();
        }
        return script;
    }

    // Adds the route's components and starts the level. Without a player, the test
    // plays its part: it asks for the first waypoint, as the movement does.
    void FinishRoute() {
        Route()->AddComponent<WaypointsManager>();
        for (engine::Object* waypoint : route_->Children())
            if (engine::Object* stage = waypoint->FindChild("Stage"))
                stage->AddComponent<EnemyStage>();
        Begin();
        if (!World().FindFirst<PlayerMovement>()) Manager()->FirstWaypoint();
    }

    EnemyStage* StageOf(WaypointScript* waypoint) {
        return waypoint->GetObject().FindChild("Stage")->GetComponent<EnemyStage>();
    }

    void ClearStage(WaypointScript* waypoint) {
        EnemyStage* stage = StageOf(waypoint);
        for (engine::Object* enemy : stage->GetObject().Children())
            stage->RemoveEnemy(enemy);
    }

    // Frames until the route raises OnStageComlpeted, at most `limit`; -1 if never.
    int FramesUntilCompletion(int limit) {
        int before = completions_;
        for (int frame = 1; frame <= limit; ++frame) {
            Step();
            if (completions_ > before) return frame;
        }
        return -1;
    }

    GameManager* game_ = nullptr;
    engine::Object* level_ = nullptr;
    engine::Object* route_ = nullptr;
    int waypoint_count_ = 0;
    int completions_ = 0;
};

}  // namespace game_test
