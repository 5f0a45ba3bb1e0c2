#include "app/session.hpp"

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/demo_scene.hpp"
#include "app/exit_codes.hpp"
#include "app/register_types.hpp"
#include "engine/core/random.hpp"
#include "engine/data/content.hpp"
#include "engine/input/replay_file.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/services/services.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/services/ad_mediation_manager.hpp"
#include "game/services/register.hpp"

namespace railstrike {

void UseProject(engine::World& world, engine::ContentLibrary& content) {
    world.SetBuildList(content.BuildList());
    world.System<engine::PhysicsWorld>().SetLayerNames(content.Project()->layers);
    world.System<engine::PhysicsWorld>().SetTriggerLayers(content.Project()->trigger_layers);
}

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

std::filesystem::path StoreFile(const Options& options) {
    std::filesystem::path folder =
        options.data_dir.empty() ? engine::KeyValueStore::DefaultDataFolder() : options.data_dir;
    return folder / engine::KeyValueStore::kFileName;
}

// The scene file named on the command line, relative to the content folder, or
// nullopt (reported) when it lies outside it: templates and assets it names are
// found from the content folder, so the scene must be part of it.
std::optional<std::string> ContentRelative(const Options& options, std::ostream& err) {
    std::error_code error;
    std::filesystem::path content = std::filesystem::weakly_canonical(options.content, error);
    std::filesystem::path scene = std::filesystem::weakly_canonical(*options.scene_file, error);
    std::filesystem::path relative = scene.lexically_relative(content);
    if (error || relative.empty() || *relative.begin() == "..") {
        err << "railstrike: the scene file \"" << options.scene_file->string()
            << "\" is not inside the content folder \"" << options.content.string()
            << "\" (choose it with --content)\n";
        return std::nullopt;
    }
    return relative.generic_string();
}

// Loads the scene the options ask for. False (with every problem printed) when
// it cannot be loaded.
bool LoadFirstScene(const Options& options, engine::World& world, engine::ContentLibrary& content,
                    std::ostream& err) {
    if (options.demo) {
        world.SetBuildList({DemoSceneSource()});
        return world.LoadSceneNow(0);
    }
    engine::Problems problems;
    if (!content.LoadProject(problems)) {
        PrintProblems(problems, err);
        return false;
    }
    UseProject(world, content);
    int last = static_cast<int>(world.BuildList().size()) - 1;
    if (options.scene_file) {
        std::optional<std::string> relative = ContentRelative(options, err);
        if (!relative) return false;
        int index = content.BuildIndexOf(*relative);
        bool loaded = index >= 0 ? world.LoadSceneNow(index)
                                 : world.LoadSceneNow(content.Source(*relative), -1);
        if (!loaded) PrintProblems(world.LastLoadProblems(), err);
        return loaded;
    }
    // By default the boot scene (index 0), which loads the level reached.
    int index = options.level ? *options.level : 0;
    if (index > last) {
        err << "railstrike: there is no scene " << index << " in the build list (0.." << last
            << ")\n";
        return false;
    }
    bool loaded = world.LoadSceneNow(index);
    if (!loaded) PrintProblems(world.LastLoadProblems(), err);
    return loaded;
}

bool LevelOver() {
    return GameManager::Instance &&
           (GameManager::Status == GameStatus::win || GameManager::Status == GameStatus::gameover);
}

RunSummary Summarise(engine::World& world, engine::ServiceHost* services) {
    RunSummary summary;
    summary.scene = world.ActiveScene().BuildIndex();
    if (services) summary.ads = services->Ads().Counts();
    // Without a game manager the scene has no game status to speak of.
    if (GameManager::Instance) summary.status = GameStatusName(GameManager::Status);
    summary.frames = world.GetTime().FrameCount();
    summary.objects = world.ActiveScene().ObjectCount();
    summary.routines = world.Routines().Count();
    return summary;
}

bool WriteReport(const std::filesystem::path& file, const RunSummary& summary, std::ostream& err) {
    std::ofstream stream(file, std::ios::out | std::ios::trunc);
    stream << ReportJson(summary).dump(2) << '\n';
    stream.close();
    if (stream) return true;
    err << "railstrike: cannot write the report to \"" << file.string() << "\"\n";
    return false;
}

// Recorded steps by frame, those missing lasting the default step.
std::vector<int64_t> StepsByFrame(const std::vector<engine::FrameStep>& steps) {
    std::vector<int64_t> by_frame(steps.empty() ? 0 : steps.back().frame,
                                  engine::kDefaultStepNanoseconds);
    for (const engine::FrameStep& step : steps)
        by_frame[step.frame - 1] = step.nanoseconds;
    return by_frame;
}

}  // namespace

void PrintProblems(const engine::Problems& problems, std::ostream& err) {
    for (const std::string& line : problems.Formatted())
        err << line << '\n';
}

// Makes `store` the one game code reaches through engine::Store while this lives.
class Session::StoreInUse {
  public:
    explicit StoreInUse(engine::KeyValueStore& store) { engine::Store::Use(&store); }
    ~StoreInUse() { engine::Store::Use(nullptr); }
    StoreInUse(const StoreInUse&) = delete;
    StoreInUse& operator=(const StoreInUse&) = delete;
};

std::unique_ptr<engine::Clock> Session::MakeClock(RunClock clock) {
    std::unique_ptr<engine::SteppedClock> stepped;
    if (!replay_.steps.empty()) {
        stepped = std::make_unique<engine::ReplayedClock>(StepsByFrame(replay_.steps));
    } else if (clock == RunClock::Wall && !options_.replay) {
        stepped = std::make_unique<engine::WallClock>();
        wall_clock_ = true;
    } else {
        return std::make_unique<engine::FixedStepClock>(kFrameSeconds);
    }
    stepped_clock_ = stepped.get();
    return stepped;
}

Session::Session(const Options& options, std::ostream& err, RunClock clock)
    : options_(options), err_(err), clock_(clock) {
    RegisterAllTypes();
    GameManager::ResetStatics();  // a run starts as the program does
    Ad::AdMediationManager::ResetStatics();
    store_ = engine::KeyValueStore::Open(StoreFile(options));
    store_in_use_ = std::make_unique<StoreInUse>(*store_);
    engine::Random::Seed(options.seed);
    if (options.replay) engine::ReadReplayFile(*options.replay, replay_, replay_error_);
    world_ = std::make_unique<engine::World>(MakeClock(clock));
    // Made now in every run, live or replayed, so that the systems run in the same order.
    engine::PointerInput::Of(*world_);
    engine::UiSystem::Of(*world_);
    content_ = std::make_unique<engine::ContentLibrary>(*world_, options.content);
    if (options.weapon) range_ = std::make_unique<WeaponRange>(options);
}

Session::~Session() {
    StopServices();
    // The world goes before the store, so that components may still write to it when destroyed.
    content_.reset();
    world_.reset();
}

int Session::Start() {
    if (range_ && !range_->CheckWeapon(err_)) return kExitUsage;
    if (!replay_error_.empty()) {
        err_ << "railstrike: " << replay_error_ << '\n';
        return kExitSceneLoad;
    }
    if (!StartServices()) return kExitSceneLoad;
    GameSettings::OnStartup();
    if (!LoadFirstScene(options_, *world_, *content_, err_)) return kExitSceneLoad;
    if (range_ && !range_->Begin(*world_, *content_, err_)) return kExitSceneLoad;
    // From the boot scene, autostart and the bot wait for the level it loads.
    bool booting =
        !options_.demo && !options_.scene_file && world_->ActiveScene().BuildIndex() == 0;
    level_frames_ = booting ? -1 : 0;
    if (options_.autoplay) {
        autoplay_ = std::make_unique<Autoplay>();
        if (!booting) autoplay_->Begin(*world_, options_.seed);
    }
    // A scene asked for during the run that fails to load ends the run: nobody
    // may be there to notice that the old scene stayed.
    world_->PauseChanged().Add([this](bool paused) { PauseChanged(paused); });
    world_->SceneLoadFailed().Add([this](const std::vector<std::string>&) {
        PrintProblems(world_->LastLoadProblems(), err_);
        load_failed_ = true;
    });
    engine::PointerInput& pointer = engine::PointerInput::Of(*world_);
    for (const engine::PointerEvent& event : replay_.events)
        pointer.Queue(event);
    return kExitOk;
}

void Session::RequestPause() {
    if (Replaying() || world_->Paused() || GameManager::Status != GameStatus::playing) return;
    world_->SetPaused(true);
}

// A pause is kept for the frame of play it came before, for as long as it lasted:
// on the deterministic clock, its frames of 1/60 s.
void Session::PauseChanged(bool paused) {
    if (paused) {
        pause_began_ = std::chrono::steady_clock::now();
        paused_frames_ = 0;
        return;
    }
    int64_t nanoseconds = static_cast<int64_t>(paused_frames_) * engine::kDefaultStepNanoseconds;
    if (clock_ == RunClock::Wall && !options_.replay)
        nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now() - pause_began_)
                          .count();
    uint64_t frame = world_->GetTime().FrameCount() + 1;
    if (pauses_.empty() || pauses_.back().frame != frame) pauses_.push_back({frame, nanoseconds});
}

// Held for as many frames as the pause lasted at 60 frames a second, at least one.
void Session::StartReplayedPause() {
    if (next_replayed_pause_ >= replay_.pauses.size() || world_->Paused()) return;
    const engine::FramePause& pause = replay_.pauses[next_replayed_pause_];
    if (pause.frame != world_->GetTime().FrameCount() + 1) return;
    ++next_replayed_pause_;
    held_pause_frames_ = static_cast<int>(
        std::max<int64_t>(1, (pause.nanoseconds + engine::kDefaultStepNanoseconds / 2) /
                                 engine::kDefaultStepNanoseconds));
    world_->SetPaused(true);
}

bool Session::Frame() {
    StartReplayedPause();
    if (world_->Paused()) {
        ++paused_frames_;
        world_->Frame();  // the interface only: its RESUME may end the pause
        if (held_pause_frames_ > 0 && --held_pause_frames_ == 0) world_->SetPaused(false);
        return !load_failed_;
    }
    // On a deterministic clock a fetch ends between two frames, however long it
    // really takes (at most its timeout), so that the run's frames never depend
    // on the network's speed. On the wall clock the boot scene waits for it.
    if (services_ && !wall_clock_) services_->Settle();
    const engine::Scene* scene_before = &world_->ActiveScene();
    world_->Frame();
    if (stepped_clock_)
        steps_.push_back({world_->GetTime().FrameCount(), stepped_clock_->LastStepNanoseconds()});
    // The scene has started (and its game manager paused it): press play.
    if (level_frames_ >= 0) ++level_frames_;
    if (level_frames_ == 1 && options_.autostart)
        GameManager::ChangeGameStatus(GameStatus::playing);
    if (level_frames_ < 0 && &world_->ActiveScene() != scene_before) {
        // The boot scene has just loaded the level: the bot joins it before its first frame.
        level_frames_ = 0;
        if (autoplay_) autoplay_->Begin(*world_, options_.seed);
    }
    if (range_) range_->AfterFrame(frames_run_);
    ++frames_run_;
    // Won or lost: nothing is left for the bot to do.
    if (autoplay_ && LevelOver()) return false;
    return !load_failed_;
}

// The project's service settings (none for the demo scene), made current with
// their backends. False (the problems printed) when a setting is malformed.
bool Session::StartServices() {
    engine::ServiceSettings settings;
    if (!options_.demo) {
        engine::Problems problems;
        // Named as the content library names it, so its problems read alike.
        const std::filesystem::path project =
            (options_.content / "project.json").lexically_normal();
        std::optional<engine::ServiceSettings> read =
            engine::ReadServiceSettings(project, project.string(), "/settings", problems);
        if (!read) {
            PrintProblems(problems, err_);
            // A project file that cannot be read at all is reported by the scene loading.
            if (std::filesystem::exists(project)) return false;
            read = engine::ServiceSettings{};
        }
        settings = *read;
    }
    // Checked by the option parsing.
    if (options_.services_address) settings.services_address = *options_.services_address;
    services_ = std::make_unique<engine::ServiceHost>(settings, options_.content, *world_);
    engine::Services::Use(services_.get());
    InstallServiceHooks();
    return true;
}

// Sends what analytics still holds (bounded by the fetch timeout), then ends
// the backends' workers: they post into the world's queue, so they go first.
void Session::StopServices() {
    if (!services_) return;
    if (!services_->Settings().services_address.empty()) {
        services_->Events().WaitForSend();
        services_->Events().Pump();
        services_->Events().WaitForSend();
    }
    engine::Services::Use(nullptr);
    services_.reset();
}

int Session::Finish(std::ostream& out) {
    if (load_failed_) return kExitSceneLoad;
    RunSummary summary = Summarise(*world_, services_.get());
    StopServices();
    std::vector<engine::PointerEvent> events = engine::PointerInput::Of(*world_).Applied();
    if (range_) range_->Finish(*world_);
    if (autoplay_) summary.autoplay = autoplay_->Figures();
    content_.reset();
    world_.reset();
    out << (range_ ? RangeResultLine(range_->Figures()) : ResultLine(summary)) << '\n';
    std::string error;
    if (options_.record &&
        !engine::WriteReplayFile(*options_.record, {std::move(events), steps_, pauses_}, error)) {
        err_ << "railstrike: " << error << '\n';
        return kExitFailure;
    }
    if (options_.report && !WriteReport(*options_.report, summary, err_)) return kExitFailure;
    return kExitOk;
}

}  // namespace railstrike
