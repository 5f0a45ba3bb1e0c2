#pragma once
// Replay files: the primary pointer's events of a run, to feed back into
// another run of the same seed and content. Text, one event per line:
//
//   railstrike-replay 1
//   # frame action x y finger
//   12 down 360.5 640.5 0
//   13 move 362 641 0
//   20 up 362 641 0
//
// The first line names the format and its version. Then each line is a frame
// number (1 or more, never smaller than the line before), an action (down,
// move, up), a position in screen pixels (origin bottom left) and a finger
// (0 the mouse, touches from 1). Blank lines and lines starting with # are skipped.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/pointer.hpp"

namespace engine {

inline constexpr int kReplayFormatVersion = 1;

std::string FormatReplay(const std::vector<PointerEvent>& events);
// False with `error` as "<source>:<line>: <what is wrong>" on the first bad line.
bool ParseReplay(std::string_view text, const std::string& source,
                 std::vector<PointerEvent>& events, std::string& error);

bool ReadReplayFile(const std::filesystem::path& file, std::vector<PointerEvent>& events,
                    std::string& error);
bool WriteReplayFile(const std::filesystem::path& file, const std::vector<PointerEvent>& events,
                     std::string& error);

}  // namespace engine
