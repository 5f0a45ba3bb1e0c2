/*
 * Makes the game-flow components and the status names known to the registry, and gives the two
 * managers their early place in the frame.
 */
#include "game/flow/register.hpp"

#include "engine/data/type_registry.hpp"
#include "game/flow/execution_order.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"

void RegisterFlowTypes(engine::TypeRegistry& registry) {
    registry.Enum<GameStatus>("GameStatus", {{"playing", GameStatus::playing},
                                             {"win", GameStatus::win},
                                             {"pause", GameStatus::pause},
                                             {"gameover", GameStatus::gameover}});
    // Created first, so Instance is set before other components ask for slow motion; without it
    // such a request does nothing.
    registry.Component<GameManager>().ExecutionOrder(FrameOrder::GameManager);
    registry.Component<GameOverSlowMoScript>()
        .Field("SlowMotionScale", &GameOverSlowMoScript::SlowMotionScale)
        .Field("TimeToSlowDown", &GameOverSlowMoScript::TimeToSlowDown)
        .Field("SLowMotionDuration", &GameOverSlowMoScript::SLowMotionDuration)
        .Operation("TurnOnSlowMotion", &GameOverSlowMoScript::TurnOnSlowMotion);
    // Runs ahead of LevelsPanelScript, so current_index is already set when the panel is created.
    registry.Component<LevelManager>()
        .ExecutionOrder(FrameOrder::LevelManager)
        .Operation("LoadNextLevel", &LevelManager::LoadNextLevel)
        .Operation("ReloadLevel", &LevelManager::ReloadLevel);
    registry.Component<HiddenCanvasScript>().Operation("NextLevel", &HiddenCanvasScript::NextLevel);
}
