#pragma once
// The one global status of the running level.

#include <cstdint>
#include <string>

enum class GameStatus : int32_t { playing = 0, win = 1, pause = 2, gameover = 3 };

std::string GameStatusName(GameStatus status);
