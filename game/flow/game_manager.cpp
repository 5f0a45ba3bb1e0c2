#include "game/flow/game_manager.hpp"

#include <algorithm>

#include "engine/core/time.hpp"

using engine::Time;

std::string GameStatusName(GameStatus status) {
    switch (status) {
        case GameStatus::playing:
            return "playing";
        case GameStatus::win:
            return "win";
        case GameStatus::pause:
            return "pause";
        case GameStatus::gameover:
            return "gameover";
    }
    return "unknown";
}

void GameManager::ResetStatics() {
    Status = GameStatus::playing;
    TimeScale = 1.0f;
    Instance = nullptr;
    InterstitialTrigger = nullptr;
}

void GameManager::ChangeGameStatus(GameStatus status) {
    Status = status;
    OnChangeGameStatus.Raise(status);
    if (Status == GameStatus::gameover) ChangeTimeScale(1.0f, 0.1f, 0.0f);
}

void GameManager::ChangeTimeScale(float timescale, float timeto_slow_down, float duration) {
    // Without a game manager there is nobody to run the ramp; nothing happens.
    if (GameManager* manager = Instance.Get())
        manager->ChangeTimeScaleProxy(timescale, timeto_slow_down, duration);
}

void GameManager::ChangeTimeScaleProxy(float timescale, float timeto_slow_down, float duration) {
    // Earlier ramps and timers keep running: a new call does not cancel them.
    StartRoutine(ChangeTime(timescale, timeto_slow_down));
    if (duration > 0.0f) StartRoutine(SlowMotionDuration(duration));
}

// Each step applies the fraction of the ramp reached by the previous step's
// predicted time, so the first step leaves the scale as it is and the target is
// set exactly at the end.
engine::Routine GameManager::ChangeTime(float timescale, float timetoslowdown) {
    double starting_time = Time::RealNow();
    double ending_time = starting_time + timetoslowdown;
    double current_time = Time::RealNow();
    float current_time_scale = Time::TimeScale();
    while (current_time < ending_time) {
        double fraction = (current_time - starting_time) / timetoslowdown;
        current_time = Time::RealNow() + Time::RealDeltaTime();
        float clamped = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
        Time::SetTimeScale(current_time_scale + (timescale - current_time_scale) * clamped);
        co_await engine::NextFrame{};
    }
    Time::SetTimeScale(timescale);
    OnChangeTimeScale.Raise();
    co_await engine::NextFrame{};
}

engine::Routine GameManager::SlowMotionDuration(float duration) {
    co_await engine::WaitRealSeconds{duration};
    Time::SetTimeScale(1.0f);
    OnChangeTimeScale.Raise();
    // Every ramp and timer of this manager ends here, later ones included.
    StopAllRoutines();
}

void GameManager::OnCreated() {
    if (Instance) {
        engine::Destroy(&GetObject());
        return;
    }
    Instance = this;
    GetObject().GetWorld().MarkPersistent(&GetObject());
    OnChangeGameStatus.Add(this, &GameManager::HasTrackingScreenState);
    GetObject().GetWorld().SceneLoaded().Add(this, &GameManager::SceneLoaded);
}

void GameManager::OnStart() {
    if (Instance.Get() != this) return;
    Status = GameStatus::pause;
}

void GameManager::SceneLoaded(engine::Scene&) {
    // A level always opens paused at normal speed; routines carry on.
    Status = GameStatus::pause;
    Time::SetTimeScale(1.0f);
}

void GameManager::HasTrackingScreenState(GameStatus status) {
    if (status != GameStatus::win && status != GameStatus::gameover) return;
    if (InterstitialTrigger) InterstitialTrigger();
}

void GameOverSlowMoScript::TurnOnSlowMotion() {
    GameManager::ChangeTimeScale(SlowMotionScale, TimeToSlowDown, SLowMotionDuration);
}
