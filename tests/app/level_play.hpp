#pragma once
// Playing a loaded level in-process, as the play button and the frame loop do.

#include "app/register_types.hpp"
#include "engine/core/event.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "game/flow/game_manager.hpp"

namespace testing_support {

// The process-wide state a level uses, fresh for one test: every type
// registered, the game's statics and event handlers cleared, `store` in use and
// the log at warnings.
inline void BeginGameTest(engine::KeyValueStore& store) {
    railstrike::RegisterAllTypes();
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    GameManager::ResetStatics();
    engine::EventRegistry::ResetAll();
    engine::Store::Use(&store);
}

// Puts that state back; the test's world must be gone first (a scene goes while
// the store is still in use, as a run ends).
inline void EndGameTest() {
    engine::Store::Use(nullptr);
    engine::EventRegistry::ResetAll();
    GameManager::ResetStatics();
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}

// The scene's first frame, then the play button.
inline void StartLevel(engine::World& world) {
    world.RunFrames(1);
    GameManager::ChangeGameStatus(GameStatus::playing);
}

// Frames until the level is won or lost, at most `limit`.
inline void PlayOut(engine::World& world, int limit) {
    for (int frame = 0; frame < limit && GameManager::Status == GameStatus::playing; ++frame)
        world.RunFrames(1);
}

}  // namespace testing_support
