#include "app/headless_run.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/demo_scene.hpp"
#include "app/exit_codes.hpp"
#include "app/register_types.hpp"
#include "app/weapon_range.hpp"
#include "engine/core/random.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "engine/data/validate.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"

namespace railstrike {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Makes `store` the one game code reaches through engine::Store while this lives.
class StoreInUse {
  public:
    explicit StoreInUse(engine::KeyValueStore& store) { engine::Store::Use(&store); }
    ~StoreInUse() { engine::Store::Use(nullptr); }
    StoreInUse(const StoreInUse&) = delete;
    StoreInUse& operator=(const StoreInUse&) = delete;
};

std::filesystem::path StoreFile(const Options& options) {
    std::filesystem::path folder =
        options.data_dir.empty() ? engine::KeyValueStore::DefaultDataFolder() : options.data_dir;
    return folder / engine::KeyValueStore::kFileName;
}

void PrintProblems(const engine::Problems& problems, std::ostream& err) {
    for (const std::string& line : problems.Formatted())
        err << line << '\n';
}

void PrintErrors(const std::vector<std::string>& errors, std::ostream& err) {
    for (const std::string& line : errors)
        err << line << '\n';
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
    world.SetBuildList(content.BuildList());
    // Layer names come from the project, so ray casts and masks can use them.
    world.System<engine::PhysicsWorld>().SetLayerNames(content.Project()->layers);
    int last = static_cast<int>(world.BuildList().size()) - 1;
    if (options.scene_file) {
        std::optional<std::string> relative = ContentRelative(options, err);
        if (!relative) return false;
        int index = content.BuildIndexOf(*relative);
        bool loaded = index >= 0 ? world.LoadSceneNow(index)
                                 : world.LoadSceneNow(content.Source(*relative), -1);
        if (!loaded) PrintErrors(world.LastLoadErrors(), err);
        return loaded;
    }
    // The boot scene (index 0) holds only start-up work; levels start at 1.
    int index = options.level ? *options.level : std::min(1, last);
    if (index > last) {
        err << "railstrike: there is no scene " << index << " in the build list (0.." << last
            << ")\n";
        return false;
    }
    bool loaded = world.LoadSceneNow(index);
    if (!loaded) PrintErrors(world.LastLoadErrors(), err);
    return loaded;
}

// Won or lost: nothing is left for the autoplay bot to do.
bool LevelOver() {
    return GameManager::Instance &&
           (GameManager::Status == GameStatus::win || GameManager::Status == GameStatus::gameover);
}

RunSummary Summarise(engine::World& world) {
    RunSummary summary;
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

}  // namespace

std::string ResultLine(const RunSummary& summary) {
    return "result: status=" + summary.status + " frames=" + std::to_string(summary.frames) +
           " objects=" + std::to_string(summary.objects) +
           " routines=" + std::to_string(summary.routines);
}

nlohmann::json ReportJson(const RunSummary& summary) {
    nlohmann::json report = {{"status", summary.status},
                             {"frames", summary.frames},
                             {"objects", summary.objects},
                             {"routines", summary.routines}};
    if (const std::optional<AutoplayFigures>& bot = summary.autoplay) {
        report["shots_fired"] = bot->shots_fired;
        report["hits"] = bot->hits;
        report["head_shots"] = bot->head_shots;
        report["enemy_shots"] = bot->enemy_shots;
    }
    return report;
}

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err) {
    RegisterAllTypes();
    GameManager::ResetStatics();  // a run starts as the program does
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::Open(StoreFile(options));
    StoreInUse store_in_use(*store);
    engine::Random::Seed(options.seed);

    RunSummary summary;
    WeaponRange range(options);
    Autoplay autoplay;
    if (range.Enabled() && !range.CheckWeapon(err)) return kExitUsage;
    {
        // Gone before the store, so that components may still write to it when destroyed.
        engine::World world(std::make_unique<engine::FixedStepClock>(kFrameSeconds));
        engine::ContentLibrary content(world, options.content);
        GameSettings::OnStartup();
        if (!LoadFirstScene(options, world, content, err)) return kExitSceneLoad;
        if (range.Enabled() && !range.Begin(world, content, err)) return kExitSceneLoad;
        if (options.autoplay) autoplay.Begin(world, options.seed);
        // A scene asked for during the run that fails to load ends a headless run:
        // nobody is there to notice that the old scene stayed.
        bool load_failed = false;
        world.SceneLoadFailed().Add([&](const std::vector<std::string>& errors) {
            PrintErrors(errors, err);
            load_failed = true;
        });
        for (int frame = 0; frame < options.frames && !load_failed; ++frame) {
            world.Frame();
            // The scene has started (and its game manager paused it): press play.
            if (frame == 0 && options.autostart) GameManager::ChangeGameStatus(GameStatus::playing);
            if (range.Enabled()) range.AfterFrame(frame);
            if (options.autoplay && LevelOver()) break;
        }
        if (load_failed) return kExitSceneLoad;
        summary = Summarise(world);
        if (options.autoplay) summary.autoplay = autoplay.Figures();
        if (range.Enabled()) range.Finish(world);
    }
    out << (range.Enabled() ? RangeResultLine(range.Figures()) : ResultLine(summary)) << '\n';
    if (options.report && !WriteReport(*options.report, summary, err)) return kExitFailure;
    return kExitOk;
}

int RunValidate(const Options& options, std::ostream& out, std::ostream& err) {
    RegisterAllTypes();
    engine::ValidationReport report = engine::ValidateContent(options.validate_folder);
    PrintProblems(report.problems, out);
    std::size_t errors = report.problems.ErrorCount();
    std::size_t warnings = report.problems.List().size() - errors;
    err << "railstrike validate: " << report.scenes << " scenes, " << report.templates
        << " templates, " << report.assets << " assets: " << errors << " errors, " << warnings
        << " warnings\n";
    return errors == 0 ? kExitOk : kExitFailure;
}

}  // namespace railstrike
