/*
 * Brings raw float samples to the precision a clip declares and converts floats to 16-bit
 * integers. The constructor cuts the data to whole frames and rounds every sample once, so readers
 * take the stored values as they are.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {
namespace {

float RoundTo(SampleFormat format, float sample) {
    // NaN and infinities become silence; clamping alone would let a NaN through.
    float clipped = std::clamp(std::isfinite(sample) ? sample : 0.0f, -1.0f, 1.0f);
    switch (format) {
        case SampleFormat::Pcm8:
            // Signed 8-bit has no +128: 1.0 scales to 128, is held at 127 and comes back as
            // 0.9921875, while -1.0 is kept exactly.
            return std::clamp(std::round(clipped * 128.0f), -128.0f, 127.0f) / 128.0f;
        case SampleFormat::Pcm16:
            return FromPcm16(ToPcm16(clipped));
        case SampleFormat::Float32:
            break;
    }
    return clipped;
}

}  // namespace

AudioClip::AudioClip(std::vector<float> samples, int channels, int sample_rate, SampleFormat format)
    : samples_(std::move(samples)),
      channels_(channels),
      sample_rate_(sample_rate),
      format_(format) {
    assert(channels >= 1 && channels <= kMaxChannels && "a clip is mono or stereo");
    assert(sample_rate > 0 && "a clip needs a positive sample rate");
    // A trailing partial frame would make SampleCount() disagree with the data.
    samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
    for (float& sample : samples_)
        sample = RoundTo(format_, sample);
}

std::vector<int16_t> AudioClip::ToPcm16() const {
    std::vector<int16_t> pcm(samples_.size());
    std::transform(samples_.begin(), samples_.end(), pcm.begin(),
                   [](float sample) { return engine::ToPcm16(sample); });
    return pcm;
}

int16_t ToPcm16(float sample) {
    // 1.0 scales to 32768, one past the largest int16_t, so the result is clamped again before the
    // cast; 0.5 gives 16384.
    float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace engine
