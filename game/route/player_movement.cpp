/*
 * Moves the character from stop to stop. A cleared stage triggers MovePlayer, which takes the next
 * waypoint from the route and starts one of two routines. The walking routine sets position and
 * rotation itself; the jumping routine only turns the character and keeps the time, while OnFrame
 * moves it along the path. Moving is held for the whole trip so that a second one can't start.
 * Both routines end by waking the stage at the stop and raising OnPlayerStopped.
 */
#include "game/route/player_movement.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "game/flow/game_manager.hpp"

using engine::Time;

namespace {

// End of the current frame in scaled time: where each step places the character.
double FrameEnd() {
    return Time::Now() + Time::DeltaTime();
}

float Fraction(double elapsed, double span) {
    // A span of 0 counts as finished, which avoids a division by zero; 0.5 s into a span of 2 s
    // gives 0.25.
    return span > 0.0 ? static_cast<float>(std::clamp(elapsed / span, 0.0, 1.0)) : 1.0f;
}

}  // namespace

void PlayerMovement::OnCreated() {
    Waypoints = engine::FindFirst<WaypointsManager>();
}

void PlayerMovement::OnStart() {
    WaypointsManager::OnStageComlpeted.Add(this, &PlayerMovement::MovePlayer);
    // FirstWaypoint also sets the route's own current waypoint, which StageCompleted compares with
    // the stage that reports.
    if (WaypointsManager* route = Waypoints.Get()) CurrentWaypoint = route->FirstWaypoint();
    PlayerAnimator = GetComponent<engine::Animator>();
    PlayerControl = GetComponent<PlayerControllerHooks>();
    // MovePlayer copies Reload only from the waypoints it heads for, so the first one's is taken
    // here.
    if (CurrentWaypoint && CurrentWaypoint->Reload) Reload = true;
}

void PlayerMovement::OnDestroyed() {
    // The event is static and outlives this component, so the handler must not stay on it.
    WaypointsManager::OnStageComlpeted.Remove(this, &PlayerMovement::MovePlayer);
}

void PlayerMovement::SetBool(const char* name, bool value) {
    // Without an animator the call does nothing, and the character still travels.
    if (engine::Animator* animator = PlayerAnimator.Get()) animator->SetBool(name, value);
}

void PlayerMovement::MovePlayer() {
    WaypointsManager* route = Waypoints.Get();
    if (CurrentWaypoint && route && !Moving && GameManager::Status == GameStatus::playing) {
        // Raised before the route is asked, so listeners hear it even when no waypoint is left and
        // NextWaypoint sets the status to `win`.
        OnPlayerMoved.Raise();
        CurrentWaypoint = route->NextWaypoint();
        if (WaypointScript* next = CurrentWaypoint.Get()) {
            Reload = next->Reload;
            // A jump needs a path: without one the character walks there instead.
            if (next->Jump && next->JumpPath) {
                StartRoutine(JumpToWaypoint());
                SetBool("jump", true);
            } else {
                if (next->Jump)
                    engine::Log::Warning("waypoint \"" + next->GetObject().Path() +
                                         "\" asks for a jump but has no JumpPath; walking there");
                StartRoutine(MoveToWaypoint());
                SetBool("run", true);
            }
            SetBool("idle", false);
        }
    }
    // Reached after the last waypoint, or when the route never had one. No trip will raise
    // OnPlayerStopped here, so the controller is told directly; it puts the weapon back to idle
    // after OnPlayerMoved set it running.
    if (!CurrentWaypoint) {
        if (PlayerControllerHooks* control = PlayerControl.Get()) control->PlayerStopped();
        SetBool("run", false);
        SetBool("idle", true);
    }
}

// A speed of 0 or less would leave the character walking forever and the level
// stuck: such a leg takes no time at all instead.
float PlayerMovement::LegTime(float distance) const {
    // With WalkingSpeed 5 and TimeScale 0.5, a distance of 10 gives a leg time of 4.
    float speed = WalkingSpeed * GameManager::TimeScale;
    return speed > 0.0f ? distance / speed : 0.0f;
}

engine::Routine PlayerMovement::MoveToWaypoint() {
    Moving = true;
    engine::Transform& self = GetTransform();
    engine::Vec3 start_position = self.Position();
    engine::Quat start_rotation = self.Rotation();
    float distance = glm::distance(start_position, CurrentWaypoint->GetTransform().Position());
    double starting_time = Time::Now();
    double ending_time = starting_time + LegTime(distance);
    double current_time = starting_time;
    // The waypoint is tested on each pass because it may vanish between frames. A leg time of 0
    // skips the loop and leaves the placing to the code after it.
    while (current_time < ending_time && CurrentWaypoint) {
        current_time = FrameEnd();
        // TimeScale can change during the walk, and the end of the leg moves with it.
        double leg_time = LegTime(distance);  // read afresh each step
        ending_time = starting_time + leg_time;
        float fraction = Fraction(FrameEnd() - starting_time, leg_time);
        engine::Transform& target = CurrentWaypoint->GetTransform();
        // Interpolates from the fixed start, not from the last position, so rounding doesn't build
        // up; the target is read on each pass, so a waypoint that moves is followed.
        self.SetPosition(start_position + (target.Position() - start_position) * fraction);
        self.SetRotation(engine::Nlerp(start_rotation, target.Rotation(), fraction));
        co_await engine::NextFrame{};
    }
    if (WaypointScript* arrived = CurrentWaypoint.Get()) {
        self.SetPositionAndRotation(arrived->GetTransform().Position(),
                                    arrived->GetTransform().Rotation());
    }
    SetBool("run", false);
    SetBool("idle", true);
    // Moving is still true while the stage wakes and the listeners run, so a MovePlayer call made
    // from inside either is dropped.
    if (WaypointsManager* route = Waypoints.Get()) route->PlayerArrived();
    OnPlayerStopped.Raise();
    Moving = false;
    co_await engine::NextFrame{};
}

engine::Routine PlayerMovement::JumpToWaypoint() {
    Moving = true;
    Jumping = true;
    // OnFrame adds to this distance while Jumping is set, so each jump has to start again from 0.
    distanceTravelled = 0.0f;
    JumpingSpeed = CurrentWaypoint->JumpSpeed;
    JumpPath = CurrentWaypoint->JumpPath;
    // A speed of 0 or less would never land: such a jump lands at once, on the path's end.
    double time_diff = JumpingSpeed > 0.0f ? JumpPath->Length() / JumpingSpeed : 0.0;
    // A path of length 6 at speed 3 takes 2 s. With no duration the loop below is skipped, so the
    // distance is put at the path's end for the placing after it.
    if (time_diff <= 0.0) distanceTravelled = JumpPath->Length();
    double starting_time = Time::Now();
    double ending_time = starting_time + time_diff;
    double current_time = starting_time;
    engine::Quat start_rotation = GetTransform().Rotation();
    while (current_time < ending_time && CurrentWaypoint) {
        current_time = FrameEnd();
        float fraction = Fraction(FrameEnd() - starting_time, time_diff);
        GetTransform().SetRotation(
            engine::Nlerp(start_rotation, CurrentWaypoint->GetTransform().Rotation(), fraction));
        co_await engine::NextFrame{};
    }
    if (time_diff <= 0.0) GetTransform().SetPosition(JumpPath->PointAtDistance(distanceTravelled));
    // "idle" is not set here: PlayerLanded sets it and clears "land" when the landing animation
    // calls it.
    SetBool("land", true);
    SetBool("jump", false);
    OnPlayerStopped.Raise();
    if (WaypointsManager* route = Waypoints.Get()) route->PlayerArrived();
    Moving = false;
    Jumping = false;
    co_await engine::NextFrame{};
}

void PlayerMovement::OnFrame() {
    if (Jumping && CurrentWaypoint) {
        // The path is taken from the waypoint again on each frame; if the waypoint has none by
        // then, the last one stays in use.
        if (CurrentWaypoint->JumpPath) JumpPath = CurrentWaypoint->JumpPath;
        distanceTravelled += JumpingSpeed * Time::DeltaTime() * GameManager::TimeScale;
        // The path clamps at its end: the character is held there once past it.
        if (JumpPath) GetTransform().SetPosition(JumpPath->PointAtDistance(distanceTravelled));
    }
    engine::Animator* animator = PlayerAnimator.Get();
    if (!animator) return;
    // Running wins over idle when both booleans are set.
    if (animator->GetBool("run")) {
        animator->SetBool("idle", false);
        animator->SetBool("run", true);
    }
    // Keeps the animation in step with slow motion.
    animator->Speed = GameManager::TimeScale;
}

void PlayerMovement::PlayerLanded() {
    SetBool("land", false);
    SetBool("idle", true);
}

void PlayerMovement::FootStep() {
    OnFootStep.Raise();
}
