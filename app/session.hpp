#pragma once
// What a headless and a windowed run share: the progress store, the world on
// the deterministic clock, the content, the first scene, autostart, replayed
// pointer events, and at the end the summary, the recording and the report.

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/autoplay.hpp"
#include "app/headless_run.hpp"
#include "app/options.hpp"
#include "app/weapon_range.hpp"
#include "engine/core/world.hpp"
#include "engine/input/pointer.hpp"
#include "engine/input/replay_file.hpp"

namespace engine {
class ServiceHost;
class ContentLibrary;
class KeyValueStore;
class Problems;
}  // namespace engine

namespace railstrike {

// Every problem, one line each, as file:line:column: pointer: message.
void PrintProblems(const engine::Problems& problems, std::ostream& err);

// Hands a loaded project to the world: its build list, and the layer names and
// trigger layers physics uses (ray casts and masks name layers).
void UseProject(engine::World& world, engine::ContentLibrary& content);

// Which real time a run lives on when no replay says otherwise: the
// deterministic clock (every frame 1/60 s) or the machine's wall clock.
enum class RunClock { Deterministic, Wall };

class Session {
  public:
    // Errors go to `err` as they happen. A replay with recorded frame steps
    // replays on them whatever `clock` says; one without replays on the
    // deterministic clock.
    Session(const Options& options, std::ostream& err, RunClock clock = RunClock::Deterministic);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the replay and loads the first scene. kExitOk, or the exit code to
    // stop with (the problems printed).
    int Start();
    engine::World& World() { return *world_; }
    bool Replaying() const { return options_.replay.has_value(); }

    // One frame of the world, then autostart after the first. False once a scene
    // asked for during the run has failed to load: the run must end.
    bool Frame();
    bool LoadFailed() const { return load_failed_; }
    // Frames of play so far: a paused frame is not one.
    int FramesRun() const { return frames_run_; }

    // Escape, Back, a lost focus or the app going to the background: pauses a
    // level in play (the world stands still and is silent; the scene's pause
    // overlay shows). Its RESUME goes on. A replay makes its own pauses, so live
    // requests are ignored while replaying. Recordings keep each pause.
    void RequestPause();
    bool Paused() const { return world_->Paused(); }

    // Ends the world (its components may still write to the store), then writes
    // the result line to `out`, the recording and the report. The exit code.
    int Finish(std::ostream& out);

  private:
    class StoreInUse;

    std::unique_ptr<engine::Clock> MakeClock(RunClock clock);
    void PauseChanged(bool paused);
    void StartReplayedPause();
    bool StartServices();
    void StopServices();

    const Options& options_;
    std::ostream& err_;
    engine::Replay replay_;                          // read when the session is made
    std::string replay_error_;                       // why it could not be, reported by Start()
    engine::SteppedClock* stepped_clock_ = nullptr;  // the world's, when it counts steps
    std::vector<engine::FrameStep> steps_;           // each frame's, for --record
    std::vector<engine::FramePause> pauses_;         // each pause's, for --record
    RunClock clock_ = RunClock::Deterministic;
    std::chrono::steady_clock::time_point pause_began_;
    int paused_frames_ = 0;  // of the pause going on
    std::size_t next_replayed_pause_ = 0;
    int held_pause_frames_ = 0;  // left of a replayed pause
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<StoreInUse> store_in_use_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::ContentLibrary> content_;
    std::unique_ptr<engine::ServiceHost> services_;  // goes before world_
    std::unique_ptr<WeaponRange> range_;             // development: --weapon
    std::unique_ptr<Autoplay> autoplay_;             // development: --autoplay
    bool load_failed_ = false;
    bool wall_clock_ = false;  // frames last as long as they really take
    int level_frames_ = 0;     // frames of the first level run; -1 while the boot scene waits
    int frames_run_ = 0;
};

}  // namespace railstrike
