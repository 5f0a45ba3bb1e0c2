#pragma once
// Exit codes of the railstrike executable; scripts and CI rely on them.

namespace railstrike {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure =
    1;  // the run worked but its report, recording or screenshot could not be written
inline constexpr int kExitUsage = 2;      // the command line was not understood
inline constexpr int kExitSceneLoad = 3;  // the scene or the replay asked for could not be loaded

}  // namespace railstrike
