// libFuzzer targets for the JSON asset readers: one executable per asset type,
// chosen at build time by RAILSTRIKE_FUZZ_ASSET (recipe, clip, controller, path,
// mesh). Each input is the text of one asset file, read as the game reads a
// file of that type (ContentLibrary::LoadAssetFromText: limits, "format" and
// "type", the type's reader). Assets it names (a controller's clips) come from
// the shipped content folder (RAILSTRIKE_FUZZ_SHIPPED in the environment, else
// the one this build was made from).
//
// Besides crashes, leaks, UB and time or memory past libFuzzer's limits, a read
// aborts when it breaks a guarantee: an asset together with errors (or neither),
// or an asset that the code using it could not trust (unsorted keys, indices
// past their vertices, a path of no finite length, samples that are not finite).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/animation/register.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/register.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "engine/kits/paths_bezier.hpp"
#include "engine/kits/register.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/register.hpp"
#include "guarantee.hpp"

namespace engine::fuzz {
namespace {

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Unit(Quat q) {
    double length =
        std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    return std::fabs(length - 1.0) < 1e-3;
}

void CheckRecipe(const void* asset) {
    const auto& clip = *static_cast<const AudioClip*>(asset);
    Require(clip.Channels() == 1, "a rendered recipe is not mono");
    for (float sample : clip.Samples())
        Require(std::isfinite(sample) && std::fabs(sample) <= 1.0f,
                "a rendered sample outside -1..1");
}

// Keys in strictly increasing time within the clip; what sampling gives between
// them is finite, and rotations stay unit.
template <class T>
void CheckKeys(const std::vector<AnimationKey<T>>& keys, float length) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Require(keys[i].Time >= 0.0f && keys[i].Time <= length, "a key outside the clip");
        Require(i == 0 || keys[i].Time > keys[i - 1].Time, "key times do not increase");
    }
}

// A ".." part ("Body/../.."), not a name with two dots in it ("Bod..y").
bool ClimbsOut(std::string_view path) {
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        if (path.substr(0, slash) == "..") return true;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return false;
}

void CheckClip(const void* asset) {
    const auto& clip = *static_cast<const AnimationClip*>(asset);
    Require(std::isfinite(clip.Length) && clip.Length >= 0.0f, "a clip's length is not finite");
    Require(!clip.Loop || clip.Length > 0.0f, "a looping clip of no length");
    for (const AnimationTrack& track : clip.Tracks) {
        Require(!track.Path.starts_with("/") && !ClimbsOut(track.Path),
                "a track path that leaves the animated object");
        CheckKeys(track.Position, clip.Length);
        CheckKeys(track.Rotation, clip.Length);
        CheckKeys(track.Scale, clip.Length);
        CheckKeys(track.Active, clip.Length);
        for (float t : {0.0f, clip.Length * 0.37f, clip.Length}) {
            if (!track.Position.empty())
                Require(Finite(SampleVec3(track.Position, t)), "a sampled position is not finite");
            if (!track.Rotation.empty())
                Require(Unit(SampleRotation(track.Rotation, t)), "a sampled rotation is not unit");
        }
    }
    for (std::size_t i = 0; i < clip.Events.size(); ++i)
        Require(i == 0 || clip.Events[i].Time >= clip.Events[i - 1].Time,
                "events out of time order");
}

void CheckController(const void* asset) {
    const auto& controller = *static_cast<const AnimationController*>(asset);
    const int states = static_cast<int>(controller.States.size());
    const int parameters = static_cast<int>(controller.Parameters.size());
    Require(states > 0 && controller.Entry >= 0 && controller.Entry < states,
            "the entry state is not a state");
    for (const AnimationState& state : controller.States)
        Require(std::isfinite(state.Speed) && state.Speed >= 0.0f, "a state's speed");
    for (const AnimationTransition& transition : controller.Transitions) {
        Require(transition.From == AnimationTransition::kAnyState ||
                    (transition.From >= 0 && transition.From < states),
                "a transition from no state");
        Require(transition.To >= 0 && transition.To < states, "a transition to no state");
        for (const AnimationCondition& condition : transition.When)
            Require(condition.Parameter >= 0 && condition.Parameter < parameters,
                    "a condition on no boolean");
    }
}

void CheckPath(const void* asset) {
    const auto& path = *static_cast<const BezierPath*>(asset);
    Require(BezierPath::IsValidPointCount(path.ControlPoints().size()), "a path of no segments");
    Require(std::isfinite(path.Length()) && path.Length() >= 0.0f, "a path's length");
    for (float fraction : {0.0f, 0.25f, 0.5f, 1.0f}) {
        Require(Finite(path.PointAtTime(fraction)), "a point along the path is not finite");
        Require(Finite(path.DirectionAtTime(fraction)), "a direction along it is not finite");
    }
}

void CheckMesh(const void* asset) {
    const auto& mesh = *static_cast<const Mesh*>(asset);
    Require(mesh.Problem().empty(), "a mesh the renderer would refuse: " + mesh.Problem());
    for (Vec3 normal : mesh.normals)
        Require(Finite(normal) && std::fabs(glm::length(normal) - 1.0f) < 1e-3f,
                "a normal that is not unit");
}

struct AssetTarget {
    std::string_view name;  // as RAILSTRIKE_FUZZ_ASSET names it
    std::type_index type;
    const char* file;  // the name the input is read under
    void (*check)(const void* asset);
};

const AssetTarget& Target() {
    static const AssetTarget targets[] = {
        {"recipe", typeid(AudioClip), "sounds/fuzz.json", CheckRecipe},
        {"clip", typeid(AnimationClip), "animations/clips/fuzz.json", CheckClip},
        {"controller", typeid(AnimationController), "animations/controllers/fuzz.json",
         CheckController},
        {"path", typeid(BezierPath), "paths/fuzz.json", CheckPath},
        {"mesh", typeid(Mesh), "meshes/fuzz.json", CheckMesh},
    };
    for (const AssetTarget& target : targets)
        if (target.name == RAILSTRIKE_FUZZ_ASSET) return target;
    Fail("no asset target is called " RAILSTRIKE_FUZZ_ASSET);
}

// One library for every input: what it caches is shipped content, read once.
ContentLibrary& Library() {
    static World world;
    static ContentLibrary library = [] {
        const char* shipped = std::getenv("RAILSTRIKE_FUZZ_SHIPPED");
        return ContentLibrary(world, shipped && *shipped ? shipped : RAILSTRIKE_FUZZ_SHIPPED);
    }();
    return library;
}

}  // namespace
}  // namespace engine::fuzz

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    using namespace engine;
    Log::SetSink([](LogLevel, std::string_view) {});
    TypeRegistry& registry = TypeRegistry::Global();
    RegisterAudioTypes(registry);
    RegisterAnimationTypes(registry);
    RegisterRenderTypes(registry);
    RegisterKitTypes(registry);
    fuzz::Target();
    fuzz::Library();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    using namespace engine::fuzz;
    const AssetTarget& target = Target();
    Problems problems;
    std::shared_ptr<const void> asset = Library().LoadAssetFromText(
        target.type, target.file, std::string(reinterpret_cast<const char*>(data), size), problems);
    Require(!asset == problems.HasErrors(), "an asset and errors, or neither");
    // A controller's clip may have problems of its own, but the input always
    // has one of them: the place that names what failed.
    bool own = false;
    for (const Problem& problem : problems.List()) {
        Require(!problem.message.empty() && !problem.file.empty(), "a problem that says nothing");
        own = own || problem.file == target.file;
    }
    Require(!problems.HasErrors() || own, "errors, none of them against the input");
    if (asset) target.check(asset.get());
    return 0;
}
