// libFuzzer target for WAV files. Each input is a file's bytes. A clip that
// reads is mono or stereo at a sample rate the reader allows, with finite
// samples in -1..1, as many as its frames and channels say.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/audio/wav_reader.hpp"
#include "guarantee.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    using namespace engine::fuzz;
    std::shared_ptr<AudioClip> clip = ReadBytes(ParseWav, data, size, "fuzz.wav");
    if (!clip) return 0;
    Require(clip->Channels() == 1 || clip->Channels() == 2, "a clip of neither 1 nor 2 channels");
    Require(clip->SampleRate() > 0, "a clip without a sample rate");
    Require(clip->Samples().size() == clip->SampleCount() * clip->Channels(),
            "the samples do not fill whole frames");
    for (float sample : clip->Samples())
        Require(std::isfinite(sample) && std::fabs(sample) <= 1.0f, "a sample outside -1..1");
    return 0;
}
