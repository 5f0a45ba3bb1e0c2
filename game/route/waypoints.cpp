#include "game/route/waypoints.hpp"

#include <algorithm>

#include "engine/render/mesh_renderer.hpp"
#include "game/flow/game_manager.hpp"
#include "game/route/player_controller_hooks.hpp"
#include "game/route/stage_entries.hpp"

namespace {

void HideMesh(engine::Object& object) {
    for (auto* renderer : object.GetComponents<engine::MeshRenderer>())
        renderer->SetEnabled(false);
}

float Between(const WaypointScript& a, const WaypointScript& b) {
    return glm::distance(a.GetTransform().Position(), b.GetTransform().Position());
}

}  // namespace

void WaypointScript::OnStart() {
    Stage = GetObject().GetComponentInChildren<EnemyStage>();
    HideMesh(GetObject());  // waypoints are never visible in play
    for (engine::Object* child : GetObject().Children())
        if (child->CompareTag("JumpingPoint")) JumpingPoint = child;  // the last one wins
}

void WaypointsManager::OnStart() {
    Game = GameManager::Instance;
    for (engine::Object* child : GetObject().Children()) {
        // A child without a WaypointScript is not a waypoint: it is left out
        // rather than holding an empty place that every step would trip over.
        if (auto* waypoint = child->GetComponent<WaypointScript>())
            Waypoints.emplace_back(waypoint);
    }
    for (const auto& waypoint : Waypoints) {
        Stages.emplace_back(waypoint->GetObject().GetComponentInChildren<EnemyStage>());
        if (!TurnOffInGame) continue;
        for (engine::Object* child : waypoint->GetObject().Children())
            if (child->CompareTag("Arrow") || child->CompareTag("JumpingPoint")) HideMesh(*child);
    }
    // A level opens paused behind its menu: woken now, the first stop's enemies
    // would walk up and win before the player could press play. Under a game
    // manager the first stop wakes with the first change to `playing`, so it
    // plays from its start; a scene without one has no menu and wakes at once.
    if (GameManager::Instance && GameManager::Status != GameStatus::playing) {
        waiting_for_play_ = true;
        GameManager::OnChangeGameStatus.Add(this, &WaypointsManager::WakeFirstStopOnPlay);
    } else {
        PlayerArrived();
    }
    for (std::size_t i = 0; i + 1 < Waypoints.size(); ++i)
        distance_ += Between(*Waypoints[i], *Waypoints[i + 1]);
}

void WaypointsManager::OnDestroyed() {
    if (waiting_for_play_)
        GameManager::OnChangeGameStatus.Remove(this, &WaypointsManager::WakeFirstStopOnPlay);
}

// Once only: a later pause and return to play must not wake the stop again.
void WaypointsManager::WakeFirstStopOnPlay(GameStatus status) {
    if (status != GameStatus::playing || !waiting_for_play_) return;
    waiting_for_play_ = false;
    GameManager::OnChangeGameStatus.Remove(this, &WaypointsManager::WakeFirstStopOnPlay);
    PlayerArrived();
}

WaypointScript* WaypointsManager::FirstWaypoint() {
    // From the children, not the list: the movement may start before the route.
    for (engine::Object* child : GetObject().Children()) {
        if (auto* waypoint = child->GetComponent<WaypointScript>()) {
            CurrentWaypoint = waypoint;
            return waypoint;
        }
    }
    return nullptr;
}

WaypointScript* WaypointsManager::NextWaypoint() {
    if (current_index >= static_cast<int32_t>(Waypoints.size()) - 1) {
        GameManager::ChangeGameStatus(GameStatus::win);
        CurrentWaypoint = nullptr;
        return nullptr;
    }
    current_index += 1;
    CurrentWaypoint = Waypoints[current_index];
    WaypointScript* previous = Waypoints[current_index - 1].Get();
    if (CurrentWaypoint && previous) travelled_distance_ += Between(*CurrentWaypoint, *previous);
    return CurrentWaypoint.Get();
}

void WaypointsManager::PlayerArrived() {
    if (current_index < 0 || current_index >= static_cast<int32_t>(Stages.size())) return;
    if (EnemyStage* stage = Stages[current_index].Get()) stage->PlayerArrived();
}

void WaypointsManager::StageCompleted(EnemyStage* stage) {
    if (GameManager::Status == GameStatus::win) return;
    if (!CurrentWaypoint || !stage || CurrentWaypoint->Stage.Get() != stage) return;
    GameManager::ChangeTimeScale(1.0f, 0.5f, 0.0f);
    StartRoutine(StageComplete());
}

engine::Routine WaypointsManager::StageComplete() {
    co_await engine::WaitSeconds{CurrentWaypoint ? CurrentWaypoint->Delay : 0.0f};
    OnStageComlpeted.Raise();
    co_await engine::NextFrame{};
}

void EnemyStage::OnCreated() {
    for (engine::Object* child : GetObject().Children())
        Enemies.emplace_back(child);
    Waypoints = engine::FindFirst<WaypointsManager>();
    if (auto* control = engine::FindFirst<PlayerControllerHooks>())
        Player = &dynamic_cast<engine::Component*>(control)->GetObject();
    Waypoint = GetObject().GetComponentInParent<WaypointScript>();
}

void EnemyStage::PlayerArrived() {
    // A woken entry may remove itself at once: walk a copy.
    std::vector<engine::Ref<engine::Object>> entries = Enemies;
    for (const auto& entry : entries) {
        engine::Object* object = entry.Get();
        if (!object) continue;
        if (auto* enemy = object->GetComponentInChildren<StageEnemy>()) {
            enemy->Run();
            enemy->SetPlayer(Player);
        }
        if (auto* target = object->GetComponentInChildren<StageTarget>()) target->Erect();
        if (auto* enemy = object->GetComponentInChildren<StageDismemberable>()) {
            enemy->Run();
            enemy->SetPlayer(Player);
        }
    }
    if (Enemies.empty()) StartRoutine(StageComlpetedDelayed());
    if (WaypointScript* waypoint = Waypoint.Get(); waypoint && waypoint->SlowMotion) {
        GameManager::ChangeTimeScale(waypoint->SlowMotionScale, waypoint->SlowMotionTimeToSlowDown,
                                     waypoint->SlowMotionDuration);
    }
}

engine::Routine EnemyStage::StageComlpetedDelayed() {
    co_await engine::WaitSeconds{Waypoint ? Waypoint->Delay : 0.0f};
    if (WaypointsManager* route = Waypoints.Get()) route->StageCompleted(this);
    co_await engine::NextFrame{};
}

void EnemyStage::RemoveEnemy(engine::Object* enemy) {
    auto found = std::find_if(Enemies.begin(), Enemies.end(),
                              [&](const auto& entry) { return entry.Get() == enemy; });
    if (found != Enemies.end()) Enemies.erase(found);
    if (Enemies.empty())
        if (WaypointsManager* route = Waypoints.Get()) route->StageCompleted(this);
}
