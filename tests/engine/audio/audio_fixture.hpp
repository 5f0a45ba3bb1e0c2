#pragma once
// A headless world with the audio types registered, a temporary content folder
// for sound files, and measurements of rendered or mixed samples.

#include <gmock/gmock.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "content_fixture.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_backend.hpp"
#include "engine/audio/register.hpp"

namespace audio_test {

// Sign changes of one channel of interleaved samples in [begin, end) frames.
inline int ZeroCrossings(const std::vector<float>& samples, std::size_t begin, std::size_t end,
                         int channels = 1, int channel = 0) {
    int crossings = 0;
    auto at = [&](std::size_t frame) { return samples[frame * channels + channel]; };
    for (std::size_t frame = begin + 1; frame < end; ++frame)
        crossings += (at(frame - 1) < 0.0f) != (at(frame) < 0.0f);
    return crossings;
}

// The frequency of a steady periodic signal over [begin, end) frames, from its crossings.
inline double MeasuredHz(const std::vector<float>& samples, std::size_t begin, std::size_t end,
                         int sample_rate, int channels = 1) {
    double seconds = static_cast<double>(end - begin) / sample_rate;
    return ZeroCrossings(samples, begin, end, channels) / 2.0 / seconds;
}

inline double Rms(const std::vector<float>& samples, std::size_t begin, std::size_t end,
                  int channels = 1, int channel = 0) {
    double sum = 0.0;
    for (std::size_t frame = begin; frame < end; ++frame) {
        double x = samples[frame * channels + channel];
        sum += x * x;
    }
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

// A mono clip of a sine tone, made in code (no recipe involved).
inline engine::ClipRef Tone(double hz, double seconds, float amplitude = 0.5f,
                            int sample_rate = 44100) {
    std::vector<float> samples(static_cast<std::size_t>(std::llround(seconds * sample_rate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / sample_rate));
    return std::make_shared<engine::AudioClip>(std::move(samples), 1, sample_rate,
                                               engine::SampleFormat::Float32);
}

class AudioTest : public testing_support::ContentTest {
  protected:
    AudioTest() : ContentTest("railstrike-audio-") {
        engine::RegisterAudioTypes(engine::TypeRegistry::Global());
    }
    ~AudioTest() override {
        content_.reset();
        world_.reset();  // sources go before the backend choice is restored
        engine::AudioSystem::SetDefaultBackend(engine::AudioBackendKind::Null);
        engine::TypeRegistry::Global().Remove<engine::AudioClip>();
        engine::TypeRegistry::Global().Remove<engine::AudioSource>();
        engine::TypeRegistry::Global().Remove<engine::AudioListener>();
    }

    // Loads a sound file from the temporary content folder.
    engine::ClipRef Load(const std::string& relative, engine::Problems& problems) {
        return content_->LoadAsset<engine::AudioClip>(relative, problems);
    }
    // Writes `json` as a recipe file and loads it; every problem fails the test.
    engine::ClipRef Recipe(const std::string& json) {
        std::string name = "sounds/recipe" + std::to_string(++files_) + ".json";
        Write(name, json);
        engine::Problems problems;
        engine::ClipRef clip = Load(name, problems);
        EXPECT_TRUE(problems.Empty()) << testing::PrintToString(problems.Formatted());
        return clip;
    }
    // Problems of a recipe file as "pointer: message" lines.
    std::vector<std::string> RecipeProblems(const std::string& json) {
        std::string name = "sounds/bad" + std::to_string(++files_) + ".json";
        Write(name, json);
        engine::Problems problems;
        EXPECT_EQ(Load(name, problems), nullptr);
        std::vector<std::string> lines;
        for (const engine::Problem& problem : problems.List())
            lines.push_back(problem.pointer + ": " + problem.message);
        return lines;
    }

    engine::AudioSystem& Audio() { return World().System<engine::AudioSystem>(); }
    engine::NullAudioBackend& Recorder() {
        engine::NullAudioBackend* recorder = Audio().Recorder();
        EXPECT_NE(recorder, nullptr) << "the null backend is not in use";
        return *recorder;
    }
    // A live source on a new object, not playing anything yet.
    engine::AudioSource* Source(const std::string& name, engine::ClipRef clip = nullptr) {
        auto* source = Make(name)->AddComponent<engine::AudioSource>();
        source->Clip = std::move(clip);
        return source;
    }

    int files_ = 0;
};

}  // namespace audio_test
