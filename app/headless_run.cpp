#include "app/headless_run.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/demo_scene.hpp"
#include "app/exit_codes.hpp"
#include "engine/core/random.hpp"
#include "engine/core/world.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"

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

// What was asked for that needs a scene file loader, which this build lacks.
std::optional<std::string> SceneFileRequest(const Options& options) {
    if (options.scene_file) return "--scene " + options.scene_file->string();
    if (options.level) return "--level " + std::to_string(*options.level);
    return std::nullopt;
}

// Code-built scenes only, for now; the demo is the first and only entry.
std::vector<engine::SceneSource> BuildList() {
    return {DemoSceneSource()};
}

RunSummary Summarise(engine::World& world) {
    RunSummary summary;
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
    return {{"status", summary.status},
            {"frames", summary.frames},
            {"objects", summary.objects},
            {"routines", summary.routines}};
}

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err) {
    if (std::optional<std::string> request = SceneFileRequest(options)) {
        err << "railstrike: scene files cannot be loaded by this build yet (asked for " << *request
            << ")\n";
        return kExitSceneLoad;
    }
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::Open(StoreFile(options));
    StoreInUse store_in_use(*store);
    engine::Random::Seed(options.seed);

    RunSummary summary;
    {
        // Gone before the store, so that components may still write to it when destroyed.
        engine::World world(std::make_unique<engine::FixedStepClock>(kFrameSeconds));
        world.SetBuildList(BuildList());
        if (!world.LoadSceneNow(0)) {
            err << "railstrike: the scene \"" << world.BuildList()[0].name
                << "\" could not be loaded\n";
            return kExitSceneLoad;
        }
        world.RunFrames(options.frames);
        summary = Summarise(world);
    }
    out << ResultLine(summary) << '\n';
    if (options.report && !WriteReport(*options.report, summary, err)) return kExitFailure;
    return kExitOk;
}

}  // namespace railstrike
