// libFuzzer target for the scene loader. Each input is the text of a scene file.
// It is parsed on its own (JsonDocument::Parse and Locate), then built twice:
//   - default limits, no project, into a scene that is not live; named
//     operations and bindings are then called on what was built;
//   - tight limits and the fuzz content folder's project.json, loaded as the
//     active scene of a world that then runs two frames.
// Templates and assets named by the input come from the fuzz content folder
// (RAILSTRIKE_FUZZ_CONTENT in the environment, else the one next to this file).
// Everything is made fresh for each input and destroyed before the next one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "engine/data/json_document.hpp"
#include "engine/data/operations.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/platform/log.hpp"
#include "fuzz_types.hpp"
#include "loader_checks.hpp"

namespace engine::fuzz {
namespace {

constexpr const char* kFile = "fuzz.json";
// Keeps the work per input bounded when an input builds thousands of objects.
constexpr std::size_t kMaxObjectsCalled = 256;
constexpr std::size_t kMaxStringsLocated = 64;
constexpr int kLiveFrames = 2;

struct Pass {
    ContentLimits limits;
    bool with_project = false;
};

// Small enough that short inputs reach every limit: nesting, object count,
// template depth (the fuzz templates nest three deep) and file size.
ContentLimits TightLimits() {
    ContentLimits limits;
    limits.json.max_bytes = 4096;
    limits.json.max_depth = 12;
    limits.max_objects_per_file = 48;
    limits.max_template_nesting = 2;
    return limits;
}

struct Setup {
    std::filesystem::path content_root;
    ProjectInfo project;
    bool print_problems = false;  // RAILSTRIKE_FUZZ_PRINT=1: for looking at single inputs
};

std::optional<Setup>& GetSetup() {
    static std::optional<Setup> setup;
    return setup;
}

std::filesystem::path ContentRoot() {
    const char* from_environment = std::getenv("RAILSTRIKE_FUZZ_CONTENT");
    return from_environment && *from_environment ? from_environment : RAILSTRIKE_FUZZ_CONTENT;
}

// Warns about roots without components, so that scene checks and their
// object-to-pointer map take part.
void WarnAboutBareRoots(const SceneCheckContext& context) {
    for (Object* root : context.scene.Roots())
        if (root->Components().empty()) context.Warn(*root, "has no components");
}

ProjectInfo LoadProject(const std::filesystem::path& root) {
    World world;
    ContentLibrary content(world, root);
    Problems problems;
    if (!content.LoadProject(problems)) {
        for (const std::string& line : problems.Formatted())
            std::fprintf(stderr, "%s\n", line.c_str());
        Fail("the fuzz content folder " + root.string() + " has no usable project.json");
    }
    return *content.Project();
}

// Calls operations the fuzz types have, with fitting and unfitting arguments,
// on the first objects of the scene, then fires the bindings those objects hold.
void CallOperations(const Scene& scene) {
    static const Json kFactor = 1.5;
    static const Json kLabel = "called";
    static const Json kMood = "alert";
    static const Json kHeading = Json::array({0.0, 1.0, 0.0});
    static const Json kUnfitting = Json::object();
    std::vector<Object*> objects;
    scene.VisitObjects([&](Object& object) {
        objects.push_back(&object);
        return objects.size() < kMaxObjectsCalled;
    });
    for (Object* object : objects) {
        if (!HasOperation(*object, "Ping") && !HasOperation(*object, "Press")) continue;
        InvokeOperation(*object, "Ping");
        InvokeOperation(*object, "Boost", &kFactor);
        InvokeOperation(*object, "Rename", &kLabel);
        InvokeOperation(*object, "Brace", &kMood);
        InvokeOperation(*object, "Steer", &kHeading);
        InvokeOperation(*object, "Boost", &kUnfitting);
        InvokeOperation(*object, "Boost");
        InvokeOperation(*object, "Ping", &kFactor);
        InvokeOperation(*object, "Retarget", &kLabel);
        InvokeOperation(*object, "Arrive");
        InvokeOperation(*object, "Press");
        InvokeOperation(*object, "Release");
    }
}

void Print(const char* pass, bool built, const Problems& problems) {
    if (!GetSetup()->print_problems) return;
    std::fprintf(stderr, "[%s] %s, %zu problems\n", pass, built ? "built" : "not built",
                 problems.List().size());
    for (const std::string& line : problems.Formatted())
        std::fprintf(stderr, "  %s\n", line.c_str());
}

void BuildNotLive(const std::string& text, const Pass& pass, const JsonDocument* document) {
    World world;
    ContentLibrary content(world, GetSetup()->content_root, TypeRegistry::Global(), pass.limits);
    if (pass.with_project) content.SetProject(GetSetup()->project);
    Scene scene(world, "fuzz", "", -1);
    Problems problems;
    bool built = content.BuildSceneFromText(scene, kFile, text, problems, true);
    CheckOutcome(built, problems);
    Print("not live", built, problems);
    if (document) CheckLocations(*document, problems, true);
    WriteAllFields(scene, content.Registry());
    if (!built) return;  // a failed build is discarded, never used
    CheckBuiltScene(scene);
    CallOperations(scene);
}

void LoadLive(const std::string& text, const Pass& pass) {
    World world;
    ContentLibrary content(world, GetSetup()->content_root, TypeRegistry::Global(), pass.limits);
    if (pass.with_project) content.SetProject(GetSetup()->project);
    Problems problems;
    bool built = false;
    SceneSource source{"fuzz", kFile, [&](Scene& scene, Problems& reported) {
                           built = content.BuildSceneFromText(scene, kFile, text, problems);
                           reported.Append(problems);
                           return built;
                       }};
    bool loaded = world.LoadSceneNow(source);
    CheckOutcome(built, problems);
    Print("live, tight limits", built, problems);
    if (loaded != built) Fail("the world's load result differs from the build's");
    if (!loaded) return;
    CheckBuiltScene(world.ActiveScene());
    world.RunFrames(kLiveFrames);
    CallOperations(world.ActiveScene());
    WriteAllFields(world.ActiveScene(), content.Registry());
}

// Parse and Locate on their own, under the default limits the first build uses.
std::optional<JsonDocument> ParseAlone(const std::string& text) {
    Problems problems;
    std::optional<JsonDocument> document = JsonDocument::Parse(kFile, text, problems);
    if (document.has_value() == problems.HasErrors())
        Fail("Parse returned a document and errors, or neither");
    CheckOutcome(document.has_value(), problems);
    if (!document) return std::nullopt;
    CheckNesting(document->Root(), JsonLimits{}.max_depth);
    CheckNoDuplicateKeys(text);
    document->Locate("");
    LocateStringValues(*document, kMaxStringsLocated);
    return document;
}

}  // namespace
}  // namespace engine::fuzz

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    using namespace engine;
    using namespace engine::fuzz;
    Log::SetSink([](LogLevel, std::string_view) {});
    Random::Seed(1);
    RegisterFuzzTypes(TypeRegistry::Global());
    SceneChecks::Add("fuzz bare roots", WarnAboutBareRoots);
    std::filesystem::path root = ContentRoot();
    if (!std::filesystem::is_directory(root)) Fail("no fuzz content folder at " + root.string());
    const char* print = std::getenv("RAILSTRIKE_FUZZ_PRINT");
    GetSetup() = Setup{root, LoadProject(root), print && std::string_view(print) == "1"};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::fuzz;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<engine::JsonDocument> document = ParseAlone(text);
    BuildNotLive(text, Pass{}, document ? &*document : nullptr);
    LoadLive(text, Pass{TightLimits(), true});
    return 0;
}
