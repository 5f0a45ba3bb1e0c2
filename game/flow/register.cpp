#include "game/flow/register.hpp"

#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"

void RegisterFlowTypes(engine::TypeRegistry& registry) {
    registry.Enum<GameStatus>("GameStatus", {{"playing", GameStatus::playing},
                                             {"win", GameStatus::win},
                                             {"pause", GameStatus::pause},
                                             {"gameover", GameStatus::gameover}});
    // Created before everything else, so any component may ask for a slow motion.
    registry.Component<GameManager>().ExecutionOrder(-1000);
    registry.Component<GameOverSlowMoScript>()
        .Field("SlowMotionScale", &GameOverSlowMoScript::SlowMotionScale)
        .Field("TimeToSlowDown", &GameOverSlowMoScript::TimeToSlowDown)
        .Field("SLowMotionDuration", &GameOverSlowMoScript::SLowMotionDuration)
        .Operation("TurnOnSlowMotion", &GameOverSlowMoScript::TurnOnSlowMotion);
    // Created before the level panel, which reads the build index at its creation.
    registry.Component<LevelManager>()
        .ExecutionOrder(-900)
        .Operation("LoadNextLevel", &LevelManager::LoadNextLevel)
        .Operation("ReloadLevel", &LevelManager::ReloadLevel);
    registry.Component<HiddenCanvasScript>().Operation("NextLevel", &HiddenCanvasScript::NextLevel);
}
