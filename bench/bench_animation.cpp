// Cost of key-frame animation: 200 characters of 11 parts, each run by an
// Animator whose looping clip keys position and rotation of every part and
// fires two events per cycle, evaluated frame after frame through
// AnimationSystem. The baseline in the same run sets the same parts to poses
// precomputed for every frame (two plain transform sets per part), which is the
// least any animation must do. Counters: us_per_character (animator, per
// character per frame), baseline_us_per_character, and ratio_to_baseline.
// Paired measurements are interleaved round by round so that a change of clock
// speed during the run affects both sides alike.

#include <benchmark/benchmark.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/animation/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

using bench::Median;
using bench::SecondsOf;

constexpr int kCharacters = 200;
constexpr int kFramesPerRound = 120;
constexpr int kRounds = 15;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kClipSeconds = 0.8f;
constexpr int kKeysPerProperty = 5;
const char* const kParts[] = {"Hips",         "Body",          "Head",          "LeftUpperArm",
                              "LeftLowerArm", "RightUpperArm", "RightLowerArm", "LeftUpperLeg",
                              "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"};
constexpr int kPartCount = static_cast<int>(std::size(kParts));

// What the events call: the footsteps of a run.
class Feet : public Component {
  public:
    int steps = 0;
    void FootStep() { ++steps; }
};

// A stride: every part swings about x and bobs, keys spread over the clip.
std::shared_ptr<AnimationClip> StrideClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->Name = "stride";
    clip->Length = kClipSeconds;
    clip->Loop = true;
    for (int part = 0; part < kPartCount; ++part) {
        AnimationTrack track;
        track.Path = kParts[part];
        for (int key = 0; key < kKeysPerProperty; ++key) {
            float time = kClipSeconds * static_cast<float>(key) / (kKeysPerProperty - 1);
            float swing = 30.0f * std::sin(static_cast<float>(key + part));
            track.Position.push_back({time, {0.0f, 0.05f * static_cast<float>(key % 2), 0.0f}});
            track.Rotation.push_back({time, FromEuler({swing, 0.0f, 0.0f})});
        }
        clip->Tracks.push_back(std::move(track));
    }
    clip->Events.push_back({0.2f, "FootStep", {}});
    clip->Events.push_back({0.6f, "FootStep", {}});
    return clip;
}

struct Crowd {
    std::unique_ptr<World> world;
    std::vector<std::vector<Object*>> parts;  // per character, in kParts order
    std::vector<Feet*> feet;
};

// Parts hang flat under each character's root, as the clip's paths name them.
Crowd MakeCrowd(const std::shared_ptr<const AnimationController>& controller) {
    Crowd crowd;
    crowd.world = std::make_unique<World>(std::make_unique<FixedStepClock>(kFrameSeconds));
    for (int i = 0; i < kCharacters; ++i) {
        Object* root = crowd.world->CreateObject("Character " + std::to_string(i));
        std::vector<Object*> parts;
        for (const char* name : kParts)
            parts.push_back(crowd.world->CreateObject(name, root));
        crowd.parts.push_back(std::move(parts));
        crowd.feet.push_back(root->AddComponent<Feet>());
        root->AddComponent<Animator>()->Controller = controller;
    }
    return crowd;
}

// The baseline's poses: every part's sampled placement at every frame of a round.
struct PoseTable {
    std::vector<Vec3> positions;  // [frame][part]
    std::vector<Quat> rotations;
};

PoseTable Precompute(const AnimationClip& clip) {
    PoseTable table;
    for (int frame = 0; frame < kFramesPerRound; ++frame) {
        float time = std::fmod(static_cast<float>(frame + 1) * kFrameSeconds, clip.Length);
        for (const AnimationTrack& track : clip.Tracks) {
            table.positions.push_back(SampleVec3(track.Position, time));
            table.rotations.push_back(SampleRotation(track.Rotation, time));
        }
    }
    return table;
}

void SetPrecomputedPoses(Crowd& crowd, const PoseTable& table) {
    for (int frame = 0; frame < kFramesPerRound; ++frame) {
        std::size_t row = static_cast<std::size_t>(frame) * kPartCount;
        for (const std::vector<Object*>& parts : crowd.parts) {
            for (int part = 0; part < kPartCount; ++part) {
                Transform& transform = parts[static_cast<std::size_t>(part)]->transform;
                transform.SetLocalPosition(table.positions[row + static_cast<std::size_t>(part)]);
                transform.SetLocalRotation(table.rotations[row + static_cast<std::size_t>(part)]);
            }
        }
    }
}

void RunAnimators(AnimationSystem& system) {
    for (int frame = 0; frame < kFramesPerRound; ++frame)
        system.Animate(kFrameSeconds);
}

void BM_AnimatedCrowd(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    TypeRegistry::Global().Component<Feet>().Operation("FootStep", &Feet::FootStep);
    std::shared_ptr<AnimationClip> clip = StrideClip();
    auto controller = std::make_shared<AnimationController>();
    controller->States.push_back({"run", clip, 1.0f, {}});
    Crowd animated = MakeCrowd(controller);
    Crowd baseline = MakeCrowd(nullptr);
    PoseTable table = Precompute(*clip);
    AnimationSystem& system = animated.world->System<AnimationSystem>();
    if (system.PlayerCount() != kCharacters) {
        state.SkipWithError("not every character's Animator is driven");
        return;
    }
    std::vector<double> animated_seconds;
    std::vector<double> baseline_seconds;
    std::vector<double> ratios;
    for (auto _ : state) {
        double animate = SecondsOf([&] { RunAnimators(system); });
        double set = SecondsOf([&] { SetPrecomputedPoses(baseline, table); });
        animated_seconds.push_back(animate);
        baseline_seconds.push_back(set);
        ratios.push_back(animate / set);
        state.SetIterationTime(animate);
    }
    // Two footsteps per cycle: the events really ran.
    double played = static_cast<double>(animated_seconds.size()) * kFramesPerRound * kFrameSeconds;
    auto expected_steps = static_cast<int>(2.0 * played / kClipSeconds);
    if (std::abs(animated.feet.front()->steps - expected_steps) > 2) {
        state.SkipWithError("the clip's events did not all run");
        return;
    }
    double per_character_frame = 1e6 / (kFramesPerRound * kCharacters);
    state.counters["us_per_character"] = Median(animated_seconds) * per_character_frame;
    state.counters["baseline_us_per_character"] = Median(baseline_seconds) * per_character_frame;
    state.counters["ratio_to_baseline"] = Median(ratios);
    TypeRegistry::Global().Remove<Feet>();
}
BENCHMARK(BM_AnimatedCrowd)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
