#pragma once
// Playing a loaded level in-process, as the play button and the frame loop do.

#include "engine/core/world.hpp"
#include "game/flow/game_manager.hpp"

namespace testing_support {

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
