// Frame cost of the game itself: the shipped levels and one crowded stop,
// headless (simulation only, nothing drawn), on the deterministic clock.
//
// - Level frames, one benchmark per shipped level, with the weapon a player
//   who played the levels in order carries there (the benchmark's label). The
//   autoplay bot plays the level once, untimed, and its taps are recorded; the timed runs replay
//   those taps without the bot, so the bot's own cost stays apart (bot_ms is the mean frame of the
//   run it played, for comparison). The baseline is the same level left on its menu for as many
//   frames: its enemies stand idle and nothing is fired. Counters: mean_ms and p95_ms per frame
//   (medians of three runs), menu_ms, ratio_to_menu, allocs_per_frame (heap allocations of the
//   whole replayed run divided by its frames, warm-up included).
// - Level 1 with each stop's enemies multiplied by 1, 2, 4 and 8, the character
//   made immortal so that the bot plays every stop to its end; its taps are
//   replayed without it as above: ms per frame and the ratio to x1, to show how
//   the cost grows with the enemies.
// - One stop with 8, 16, 32 and 64 standing gunners (level 1's first stop,
//   filled with copies; the character cannot die): first idle behind the menu,
//   then shooting at the character. The baseline is the same stop with none:
//   per_enemy_idle_us and per_enemy_active_us are the frame cost above it
//   divided by the enemies, and ratio_to_8 compares the active cost per enemy
//   with that of 8, so a flat cost reads 1.
// - allocs_per_frame of steady frames in a level without a shot, and in
//   sustained rifle fire on the weapon range after a warm-up.
//
// The figures the README's performance table holds come from these counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/session.hpp"
#include "bench_timing.hpp"
#include "engine/core/world.hpp"
#include "engine/input/replay_file.hpp"
#include "engine/platform/log.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/flow/game_manager.hpp"
#include "game/progression/weapon_unlocking.hpp"
#include "game/route/player_controller.hpp"
#include "game/route/waypoints.hpp"
#include "tests/support/allocation_counter.hpp"
#include "tests/support/progression.hpp"

namespace {

using bench::Median;
using bench::SecondsOf;
using railstrike::Options;
using railstrike::Session;

constexpr uint64_t kSeed = 7;
constexpr int kLevelFrameCap = 12'000;
// A crowded level the bot cannot finish (a figure it never sees) ends here: a
// minute of play.
constexpr int kCrowdedFrameCap = 3'600;
constexpr int kRuns = 3;
// The levels of the shipped build list (build indices 1 to this); a level
// missing from it fails its benchmark, so the figures never quietly cover fewer.
constexpr int kShippedLevels = 20;

// A scratch folder for the progress store and the recorded taps, removed at exit.
class Scratch {
  public:
    Scratch() {
        path_ = std::filesystem::temp_directory_path() /
                ("railstrike_bench_levels_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

Scratch& ScratchFolder() {
    static Scratch scratch;
    return scratch;
}

Options LevelOptions(int level) {
    Options options;
    options.headless = true;
    options.level = level;
    options.seed = kSeed;
    options.content = RAILSTRIKE_CONTENT;
    options.data_dir = ScratchFolder().Path() / ("store-" + std::to_string(level));
    return options;
}

bool LevelOver() {
    return GameManager::Status == GameStatus::win || GameManager::Status == GameStatus::gameover;
}

// The real time of each frame of a run, in milliseconds, and what it allocated.
struct FrameTimes {
    std::vector<double> ms;
    uint64_t allocations = 0;
    std::string status;

    double Mean() const {
        double sum = 0.0;
        for (double t : ms)
            sum += t;
        return ms.empty() ? 0.0 : sum / static_cast<double>(ms.size());
    }
    double Percentile95() const {
        if (ms.empty()) return 0.0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    }
    double AllocationsPerFrame() const {
        return ms.empty() ? 0.0 : static_cast<double>(allocations) / static_cast<double>(ms.size());
    }
};

// A session of its own options; its problems, if any, are kept as text.
class Run {
  public:
    explicit Run(Options options) : options_(std::move(options)), session_(options_, err_) {}

    // False with the problems in `error` when the scene could not be loaded.
    bool Start(std::string& error) {
        if (session_.Start() == 0) return true;
        error = err_.str();
        return false;
    }
    Session& Get() { return session_; }
    engine::World& World() { return session_.World(); }
    ~Run() {
        std::ostringstream out;
        session_.Finish(out);
    }

  private:
    Options options_;
    std::ostringstream err_;
    Session session_;
};

// Runs a session frame by frame until `frames` have run or `stop` says so,
// calling `prepare` once after the scene has loaded.
template <class Prepare, class Stop>
std::optional<FrameTimes> Time(const Options& options, int frames, Prepare&& prepare, Stop&& stop,
                               std::string& error) {
    Run run(options);
    if (!run.Start(error)) return std::nullopt;
    prepare(run.World());
    FrameTimes times;
    times.ms.reserve(static_cast<std::size_t>(frames));
    testing_support::AllocationScope allocations;
    for (int frame = 0; frame < frames && !stop(); ++frame) {
        bool going = true;
        times.ms.push_back(SecondsOf([&] { going = run.Get().Frame(); }) * 1e3);
        if (!going) break;
    }
    times.allocations = allocations.Count();
    times.status = GameStatusName(GameManager::Status);
    return times;
}

using Prepare = std::function<void(engine::World&)>;

void AsShipped(engine::World&) {}

std::optional<FrameTimes> Time(const Options& options, int frames, std::string& error) {
    return Time(
        options, frames, AsShipped, [] { return false; }, error);
}

// The bot plays the level once and its taps are kept in a replay file.
std::optional<FrameTimes> RecordBot(int level, const std::filesystem::path& taps,
                                    const Prepare& prepare, std::string& error,
                                    int frame_cap = kLevelFrameCap) {
    Options options = LevelOptions(level);
    options.autostart = true;
    options.autoplay = true;
    options.record = taps;
    return Time(
        options, frame_cap, prepare, [] { return false; }, error);
}

// The recorded taps played again without the bot, until the level is won or lost.
std::optional<FrameTimes> Replay(int level, const std::filesystem::path& taps, int frames,
                                 const Prepare& prepare, std::string& error) {
    Options options = LevelOptions(level);
    options.autostart = true;
    options.replay = taps;
    return Time(
        options, frames, prepare, [] { return LevelOver(); }, error);
}

std::optional<FrameTimes> Menu(int level, int frames, std::string& error) {
    return Time(LevelOptions(level), frames, error);
}

std::filesystem::path TapsFile(const std::string& name) {
    return ScratchFolder().Path() / (name + ".replay");
}

// Owns and chooses, in the level's own store, the weapon a player carries there
// when playing the levels in order (read from the level's weapon bar).
bool CarryProgressionWeapon(int level, std::string& carried, std::string& error) {
    const Options options = LevelOptions(level);
    {
        Run probe(options);
        if (!probe.Start(error)) return false;
        const auto* unlocking = probe.World().FindFirst<WeaponUnlocking>();
        if (unlocking) carried = testing_support::ProgressionWeapon(*unlocking, level);
    }
    if (carried.empty()) {
        error = "level " + std::to_string(level) + " offers no weapon for its place in the order";
        return false;
    }
    std::unique_ptr<engine::KeyValueStore> store =
        engine::KeyValueStore::Open(options.data_dir / engine::KeyValueStore::kFileName);
    store->SetString(WeaponUnlocking::kDefaultWeaponKey, carried);
    store->SetString(carried, WeaponUnlocking::kAvailable);
    return true;
}

void BM_LevelFrame(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    int level = static_cast<int>(state.range(0));
    std::filesystem::path taps = TapsFile("level-" + std::to_string(level));
    std::string error, carried;
    if (!CarryProgressionWeapon(level, carried, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.SetLabel(carried);
    std::optional<FrameTimes> bot = RecordBot(level, taps, AsShipped, error);
    if (!bot || bot->status != "win") {
        state.SkipWithError(bot ? ("the bot did not win: " + bot->status).c_str() : error.c_str());
        return;
    }
    int frames = static_cast<int>(bot->ms.size());
    std::vector<double> means, p95s, menus, allocations;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            std::optional<FrameTimes> played = Replay(level, taps, frames, AsShipped, error);
            std::optional<FrameTimes> menu = Menu(level, frames, error);
            if (!played || !menu) {
                state.SkipWithError(error.c_str());
                return;
            }
            if (played->status != "win") {
                state.SkipWithError(("the replayed taps did not win: " + played->status).c_str());
                return;
            }
            means.push_back(played->Mean());
            p95s.push_back(played->Percentile95());
            menus.push_back(menu->Mean());
            allocations.push_back(played->AllocationsPerFrame());
            state.SetIterationTime(played->Mean() * frames * 1e-3);
        }
    }
    state.counters["frames"] = frames;
    state.counters["mean_ms"] = Median(means);
    state.counters["p95_ms"] = Median(p95s);
    state.counters["bot_ms"] = bot->Mean();
    state.counters["menu_ms"] = Median(menus);
    state.counters["ratio_to_menu"] = Median(means) / Median(menus);
    state.counters["allocs_per_frame"] = Median(allocations);
}
BENCHMARK(BM_LevelFrame)
    ->ArgName("level")
    ->DenseRange(1, kShippedLevels)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Crowds -------------------------------------------------------------------------

// The stages of the route, in visiting order.
std::vector<EnemyStage*> Stages(engine::World& world) {
    std::vector<EnemyStage*> stages;
    if (auto* route = world.FindFirst<WaypointsManager>())
        for (engine::Object* waypoint : route->GetObject().Children())
            if (auto* stage = waypoint->GetComponentInChildren<EnemyStage>())
                stages.push_back(stage);
    return stages;
}

// Adds `copies` more of each enemy of every stage, each a step to the side of
// the one before, all of them counted by the stage.
void MultiplyEnemies(engine::World& world, int copies) {
    constexpr float kSideStep = 0.9f;  // metres: the figures are 0.84 wide
    for (EnemyStage* stage : Stages(world)) {
        std::vector<engine::Ref<engine::Object>> originals = stage->Enemies;
        for (const engine::Ref<engine::Object>& original : originals) {
            for (int copy = 1; copy <= copies; ++copy) {
                engine::Object* made = world.Instantiate(*original, &stage->GetObject());
                float side = static_cast<float>((copy + 1) / 2) * (copy % 2 ? 1.0f : -1.0f);
                made->transform.SetPosition(original->transform.Position() +
                                            engine::Vec3(side * kSideStep, 0.0f, 0.0f));
                stage->Enemies.emplace_back(made);
            }
        }
    }
}

// The character cannot die, so that the bot plays every stop through however
// many enemies shoot at it.
void Immortal(engine::World& world) {
    if (auto* controller = world.FindFirst<PlayerController>())
        controller->AmountOfEnemyShotsBeforeDie = INT_MAX;
}

// The bot plays the crowded level once, to its end (the character cannot die);
// its taps then play it again without it, as BM_LevelFrame does, and so does
// the level with its own enemies, the baseline.
void BM_LevelOneCrowded(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    int factor = static_cast<int>(state.range(0));
    Prepare crowd = [factor](engine::World& world) {
        Immortal(world);
        MultiplyEnemies(world, factor - 1);
    };
    Prepare shipped_crowd = [](engine::World& world) { Immortal(world); };
    std::filesystem::path taps = TapsFile("crowded-" + std::to_string(factor));
    std::filesystem::path shipped_taps = TapsFile("crowded-1-shipped");
    std::string error;
    std::optional<FrameTimes> bot = RecordBot(1, taps, crowd, error, kCrowdedFrameCap);
    std::optional<FrameTimes> shipped_bot =
        RecordBot(1, shipped_taps, shipped_crowd, error, kCrowdedFrameCap);
    if (!bot || !shipped_bot) {
        state.SkipWithError(error.c_str());
        return;
    }
    int frames = static_cast<int>(bot->ms.size());
    int shipped_frames = static_cast<int>(shipped_bot->ms.size());
    std::vector<double> means, p95s, shipped;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            auto crowded = Replay(1, taps, frames, crowd, error);
            auto plain = Replay(1, shipped_taps, shipped_frames, shipped_crowd, error);
            if (!crowded || !plain) {
                state.SkipWithError(error.c_str());
                return;
            }
            means.push_back(crowded->Mean());
            p95s.push_back(crowded->Percentile95());
            shipped.push_back(plain->Mean());
            state.SetIterationTime(crowded->Mean() * 1e-3);
        }
    }
    state.counters["frames"] = frames;
    state.counters["won"] = bot->status == "win" ? 1 : 0;
    state.counters["mean_ms"] = Median(means);
    state.counters["p95_ms"] = Median(p95s);
    state.counters["bot_ms"] = bot->Mean();
    state.counters["ratio_to_x1"] = Median(means) / Median(shipped);
}
BENCHMARK(BM_LevelOneCrowded)
    ->ArgName("enemies_x")
    ->RangeMultiplier(2)
    ->Range(1, 8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr int kStopWarmup = 60;
constexpr int kStopIdleFrames = 300;
constexpr int kStopActiveFrames = 600;

// Level 1's first stop holding `count` standing gunners in rows in front of the
// character, who cannot die; the stop's own enemies are gone but still counted
// (the stage holds their dead references), so the character stays there.
struct CrowdedStop {
    std::vector<engine::Ref<EnemyScript>> enemies;
    engine::Ref<engine::Object> player;

    void Fill(engine::World& world, int count) {
        std::vector<EnemyStage*> stages = Stages(world);
        EnemyStage& stage = *stages.front();
        engine::Object* source = nullptr;
        for (const engine::Ref<engine::Object>& entry : stage.Enemies) {
            auto* script = entry ? entry->GetComponent<EnemyScript>() : nullptr;
            if (script && script->Standing) source = entry.Get();
        }
        constexpr int kPerRow = 8;
        constexpr float kSpacing = 1.2f;  // metres
        for (int i = 0; i < count; ++i) {
            engine::Object* made = world.Instantiate(*source, &stage.GetObject());
            float x = (static_cast<float>(i % kPerRow) - (kPerRow - 1) * 0.5f) * kSpacing;
            float z = 10.0f + static_cast<float>(i / kPerRow) * kSpacing * 2.0f;
            made->transform.SetPosition({x, 0.0f, z});
            enemies.emplace_back(made->GetComponent<EnemyScript>());
        }
        for (const engine::Ref<engine::Object>& entry : stage.Enemies)
            if (entry) world.Destroy(entry.Get());
        Immortal(world);
        player = &world.FindFirst<PlayerController>()->GetObject();
    }

    void Wake() {
        for (const engine::Ref<EnemyScript>& enemy : enemies) {
            if (!enemy) continue;
            enemy->Run();
            enemy->SetPlayer(player);
        }
    }
};

struct StopCost {
    double idle_ms = 0.0;
    double active_ms = 0.0;
};

std::optional<StopCost> TimeStop(int count, std::string& error) {
    Run run(LevelOptions(1));
    if (!run.Start(error)) return std::nullopt;
    Session& session = run.Get();
    CrowdedStop stop;
    stop.Fill(run.World(), count);
    for (int frame = 0; frame < kStopWarmup; ++frame)
        session.Frame();
    StopCost cost;
    cost.idle_ms = SecondsOf([&] {
                       for (int frame = 0; frame < kStopIdleFrames; ++frame)
                           session.Frame();
                   }) *
                   1e3 / kStopIdleFrames;
    GameManager::ChangeGameStatus(GameStatus::playing);
    stop.Wake();
    for (int frame = 0; frame < kStopWarmup; ++frame)
        session.Frame();
    cost.active_ms = SecondsOf([&] {
                         for (int frame = 0; frame < kStopActiveFrames; ++frame)
                             session.Frame();
                     }) *
                     1e3 / kStopActiveFrames;
    if (GameManager::Status != GameStatus::playing) {
        error =
            "the stop did not keep playing: " + std::string(GameStatusName(GameManager::Status));
        return std::nullopt;
    }
    return cost;
}

void BM_CrowdedStop(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    int count = static_cast<int>(state.range(0));
    std::string error;
    std::vector<double> idle, active, active_8;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            std::optional<StopCost> empty = TimeStop(0, error);
            std::optional<StopCost> full = TimeStop(count, error);
            std::optional<StopCost> eight = TimeStop(8, error);
            if (!empty || !full || !eight) {
                state.SkipWithError(error.c_str());
                return;
            }
            idle.push_back((full->idle_ms - empty->idle_ms) * 1e3 / count);
            active.push_back((full->active_ms - empty->active_ms) * 1e3 / count);
            active_8.push_back((eight->active_ms - empty->active_ms) * 1e3 / 8);
            state.SetIterationTime(full->active_ms * 1e-3);
        }
    }
    state.counters["per_enemy_idle_us"] = Median(idle);
    state.counters["per_enemy_active_us"] = Median(active);
    state.counters["ratio_to_8"] = Median(active) / Median(active_8);
}
BENCHMARK(BM_CrowdedStop)
    ->ArgName("enemies")
    ->RangeMultiplier(2)
    ->Range(8, 64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Steady frames --------------------------------------------------------------

constexpr int kSteadyWarmup = 360;
constexpr int kSteadyFrames = 300;

// Allocations per frame over kSteadyFrames after kSteadyWarmup, and the time.
std::optional<FrameTimes> Steady(const Options& options, std::string& error) {
    Run run(options);
    if (!run.Start(error)) return std::nullopt;
    Session& session = run.Get();
    for (int frame = 0; frame < kSteadyWarmup; ++frame)
        session.Frame();
    FrameTimes times;
    times.ms.reserve(kSteadyFrames);  // the measurement itself allocates nothing
    testing_support::AllocationScope allocations;
    for (int frame = 0; frame < kSteadyFrames; ++frame)
        times.ms.push_back(SecondsOf([&] { session.Frame(); }) * 1e3);
    times.allocations = allocations.Count();
    return times;
}

Options RangeOptions(bool firing) {
    Options options;
    options.headless = true;
    options.content = RAILSTRIKE_CONTENT;
    options.scene_file = std::filesystem::path(RAILSTRIKE_CONTENT) / "scenes/weapon-range.json";
    options.data_dir = ScratchFolder().Path() / "store-range";
    options.weapon = "rifle";
    if (firing) options.fire_at = std::make_pair(540.0f, 960.0f);
    return options;
}

// Sustained automatic fire on the weapon range (the rifle held from frame 2),
// against the same range with the rifle equipped and never fired.
void BM_RangeRifleFire(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    std::string error;
    std::vector<double> firing_ms, idle_ms, firing_allocs, idle_allocs;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            std::optional<FrameTimes> firing = Steady(RangeOptions(true), error);
            std::optional<FrameTimes> idle = Steady(RangeOptions(false), error);
            if (!firing || !idle) {
                state.SkipWithError(error.c_str());
                return;
            }
            firing_ms.push_back(firing->Mean());
            idle_ms.push_back(idle->Mean());
            firing_allocs.push_back(firing->AllocationsPerFrame());
            idle_allocs.push_back(idle->AllocationsPerFrame());
            state.SetIterationTime(firing->Mean() * 1e-3);
        }
    }
    state.counters["mean_ms"] = Median(firing_ms);
    state.counters["idle_ms"] = Median(idle_ms);
    state.counters["allocs_per_frame"] = Median(firing_allocs);
    state.counters["idle_allocs_per_frame"] = Median(idle_allocs);
}
BENCHMARK(BM_RangeRifleFire)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A level behind its menu after a warm-up: its enemies stand idle, breathing,
// and nothing is fired, hit or killed.
void BM_LevelWithoutShots(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    int level = static_cast<int>(state.range(0));
    std::string error;
    std::vector<double> ms, allocs;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            std::optional<FrameTimes> menu = Steady(LevelOptions(level), error);
            if (!menu) {
                state.SkipWithError(error.c_str());
                return;
            }
            ms.push_back(menu->Mean());
            allocs.push_back(menu->AllocationsPerFrame());
            state.SetIterationTime(menu->Mean() * 1e-3);
        }
    }
    state.counters["mean_ms"] = Median(ms);
    state.counters["allocs_per_frame"] = Median(allocs);
}
BENCHMARK(BM_LevelWithoutShots)
    ->ArgName("level")
    ->DenseRange(1, kShippedLevels)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
