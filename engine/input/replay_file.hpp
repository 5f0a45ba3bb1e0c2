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
//
// Version 2 adds the real time each frame lasted, for runs on the wall clock:
//
//   railstrike-replay 2
//   1 step 0.016702131
//   2 step 0.100250000
//   2 down 360.5 640.5 0
//
// in seconds with at most nine decimals (whole nanoseconds, so the time reads
// back exactly), at most once per frame, before that frame's events. A frame
// without a step lasts kDefaultStepNanoseconds; a version 1 file has none, and
// replays on the deterministic clock.
//
// Version 2 files may also hold pauses: the game stood still for that much
// real time before the frame, once per frame at most, before its step and events:
//
//   30 pause 4.250000000
//
// A paused game runs no frame of play (frames count play only), so the file
// replays the same with or without its pause lines; a replay holds each pause
// again for its time on screen. A file with pauses and no steps is version 2 and
// still replays on the deterministic clock.
//
// A file holds at most kMaxReplayBytes and kMaxReplayLines (an hour of play at
// 60 frames a second with a step and an event on every frame is 432,000 lines):
// past either it is refused, whole, before its events are kept.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/pointer.hpp"

namespace engine {

inline constexpr int kReplayFormatVersion = 2;                  // the newest this build reads
inline constexpr int64_t kDefaultStepNanoseconds = 16'666'667;  // 1/60 s
inline constexpr std::size_t kMaxReplayBytes = std::size_t{32} << 20;
inline constexpr std::size_t kMaxReplayLines = 1'000'000;

struct FrameStep {
    uint64_t frame = 0;
    int64_t nanoseconds = 0;  // real time the frame lasted; 0 or more

    friend bool operator==(const FrameStep&, const FrameStep&) = default;
};

// The game was paused for `nanoseconds` of real time before frame `frame`.
struct FramePause {
    uint64_t frame = 0;
    int64_t nanoseconds = 0;

    friend bool operator==(const FramePause&, const FramePause&) = default;
};

struct Replay {
    std::vector<PointerEvent> events;
    std::vector<FrameStep> steps;    // by frame, ascending; empty: the deterministic clock
    std::vector<FramePause> pauses;  // by frame, ascending

    friend bool operator==(const Replay&, const Replay&) = default;
};

// Version 1 when there are no steps and no pauses, so such files read as they always did.
std::string FormatReplay(const Replay& replay);
// False with `error` as "<source>:<line>: <what is wrong>" on the first bad line
// (or "<source>: <what>" for a text past the limits); `replay` is then left alone.
// Writing refuses a replay that would not read back within the limits.
bool ParseReplay(std::string_view text, const std::string& source, Replay& replay,
                 std::string& error);
bool ReadReplayFile(const std::filesystem::path& file, Replay& replay, std::string& error);
bool WriteReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& error);

// The pointer events alone, for files without steps (or whose steps do not matter).
std::string FormatReplay(const std::vector<PointerEvent>& events);
bool ParseReplay(std::string_view text, const std::string& source,
                 std::vector<PointerEvent>& events, std::string& error);
bool ReadReplayFile(const std::filesystem::path& file, std::vector<PointerEvent>& events,
                    std::string& error);
bool WriteReplayFile(const std::filesystem::path& file, const std::vector<PointerEvent>& events,
                     std::string& error);

}  // namespace engine
