// Costs of audio, each against a baseline measured in the same run:
// - mixing N looping sources through OpenAL's loopback device against mixing an
//   empty scene on a second device (counters us_per_block, baseline_us,
//   us_per_source, x_realtime: seconds of sound mixed per second of CPU);
// - rendering a recipe at load against the length of the sound it makes
//   (counter x_realtime);
// - a frame of a world whose N sources play on the null backend against a frame
//   of the same world with the same objects and no sources (counters frame_us,
//   baseline_us, us_per_source).
// Paired measurements alternate within each iteration so that a change of clock
// speed during the run affects both sides alike; the medians are reported.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench_timing.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/sound_recipe.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

using bench::Median;
using bench::SecondsOf;

std::unique_ptr<World> QuietWorld(AudioBackendKind backend) {
    Log::SetMinimumLevel(LogLevel::Warning);
    AudioSystem::SetDefaultBackend(backend);
    auto world = std::make_unique<World>(std::make_unique<FixedStepClock>(1.0 / 60.0));
    world->System<AudioSystem>();
    AudioSystem::SetDefaultBackend(AudioBackendKind::Null);
    return world;
}

// A recipe like the game's explosion: five voices, filtered, swept and driven.
SoundRecipe Explosion() {
    SoundRecipe recipe;
    auto add = [&](Wave wave, float seconds, FilterRecipe filter, float half_life, float drive) {
        VoiceRecipe voice;
        voice.wave = wave;
        voice.frequency_hz = 60.0f;
        voice.frequency_end_hz = 28.0f;
        voice.duration_seconds = seconds;
        voice.filters = {filter};
        voice.envelope = {EnvelopeKind::Exponential, 0.005f, 0, 1, 0, half_life};
        voice.drive = drive;
        recipe.voices.push_back(voice);
    };
    add(Wave::WhiteNoise, 0.08f, {FilterKind::LowPass, 8000, 2000}, 0.015f, 0);
    add(Wave::BrownNoise, 1.8f, {FilterKind::LowPass, 3000, 150, Sweep::Exponential, 0.8f}, 0.35f,
        3);
    add(Wave::Sine, 1.2f, {FilterKind::LowPass, 2000}, 0.3f, 2);
    add(Wave::PinkNoise, 0.6f, {FilterKind::LowPass, 1800, 300}, 0.12f, 2);
    add(Wave::PinkNoise, 1.2f, {FilterKind::BandPass, 2500, 800, Sweep::Exponential, 0.7f}, 0.2f,
        0);
    recipe.peak = 0.9f;
    return recipe;
}

ClipRef NoiseClip() {
    SoundRecipe recipe;
    VoiceRecipe voice;
    voice.wave = Wave::PinkNoise;
    voice.duration_seconds = 1.0f;
    recipe.voices = {voice};
    return std::make_shared<AudioClip>(RenderRecipe(recipe));
}

// N looping sources at slightly different pitches, so every one is resampled.
std::vector<AudioSource*> PlayLooping(World& world, int count, const ClipRef& clip) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < count; ++i) {
        auto* source = world.CreateObject("Source")->AddComponent<AudioSource>();
        source->Clip = clip;
        source->Loop = true;
        source->Volume = 0.5f / static_cast<float>(count);
        source->Pitch = 0.9f + 0.2f * static_cast<float>(i) / static_cast<float>(count);
        source->Play();
        sources.push_back(source);
    }
    return sources;
}

constexpr int kBlockFrames = 512;

void BM_MixSources(benchmark::State& state) {
    auto count = static_cast<int>(state.range(0));
    auto world = QuietWorld(AudioBackendKind::Loopback);
    auto silent = QuietWorld(AudioBackendKind::Loopback);
    AudioBackend& mixer = world->System<AudioSystem>().Backend();
    AudioBackend& empty = silent->System<AudioSystem>().Backend();
    if (mixer.Kind() != AudioBackendKind::Loopback || empty.Kind() != AudioBackendKind::Loopback) {
        state.SkipWithError("OpenAL's loopback device did not open");
        return;
    }
    PlayLooping(*world, count, NoiseClip());
    std::vector<float> block(2 * kBlockFrames);
    std::vector<double> mixed, baseline;
    for (auto _ : state) {
        baseline.push_back(SecondsOf([&] { empty.Render(block); }));
        mixed.push_back(SecondsOf([&] { mixer.Render(block); }));
        benchmark::DoNotOptimize(block.data());
    }
    double mix_seconds = Median(mixed);
    double base_seconds = Median(baseline);
    state.counters["us_per_block"] = mix_seconds * 1e6;
    state.counters["baseline_us"] = base_seconds * 1e6;
    state.counters["us_per_source"] = (mix_seconds - base_seconds) / count * 1e6;
    state.counters["x_realtime"] = kBlockFrames / double(kLoopbackSampleRate) / mix_seconds;
}
BENCHMARK(BM_MixSources)->Arg(1)->Arg(8)->Arg(32)->Arg(128);

void BM_RenderRecipe(benchmark::State& state) {
    SoundRecipe recipe = Explosion();
    double seconds_of_sound = 0.0;
    for (auto _ : state) {
        AudioClip clip = RenderRecipe(recipe);
        seconds_of_sound += clip.LengthSeconds();
        benchmark::DoNotOptimize(clip.Samples().data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds_of_sound, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderRecipe)->Unit(benchmark::kMillisecond);

void BM_FrameWithPlayingSources(benchmark::State& state) {
    auto count = static_cast<int>(state.range(0));
    auto playing = QuietWorld(AudioBackendKind::Null);
    auto bare = QuietWorld(AudioBackendKind::Null);
    PlayLooping(*playing, count, NoiseClip());
    for (int i = 0; i < count; ++i)
        bare->CreateObject("Source");
    std::vector<double> with_sources, without;
    for (auto _ : state) {
        without.push_back(SecondsOf([&] { bare->Frame(); }));
        with_sources.push_back(SecondsOf([&] { playing->Frame(); }));
    }
    double frame_seconds = Median(with_sources);
    double base_seconds = Median(without);
    state.counters["frame_us"] = frame_seconds * 1e6;
    state.counters["baseline_us"] = base_seconds * 1e6;
    state.counters["us_per_source"] = (frame_seconds - base_seconds) / count * 1e6;
}
BENCHMARK(BM_FrameWithPlayingSources)->Arg(16)->Arg(256);

}  // namespace
}  // namespace engine
