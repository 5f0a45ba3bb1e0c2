#pragma once
// A sound as PCM samples, ready to play: synthesised from a recipe or read from a
// WAV file when its asset is loaded, immutable afterwards and shared by every
// source that plays it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// The precision the samples carry (and the backend uploads). Samples are kept as
// floats either way, already rounded to that precision.
enum class SampleFormat { Pcm8, Pcm16, Float32 };

class AudioClip {
  public:
    static constexpr int kMaxChannels = 2;

    AudioClip() = default;
    // `samples` interleaved by channel, each in -1..1 (values outside are clipped).
    AudioClip(std::vector<float> samples, int channels, int sample_rate, SampleFormat format);

    int Channels() const { return channels_; }
    int SampleRate() const { return sample_rate_; }  // frames per second
    SampleFormat Format() const { return format_; }
    // Samples per channel (frames).
    std::size_t SampleCount() const {
        return samples_.size() / static_cast<std::size_t>(channels_);
    }
    double LengthSeconds() const {
        return static_cast<double>(SampleCount()) / static_cast<double>(sample_rate_);
    }
    // Interleaved by channel.
    const std::vector<float>& Samples() const { return samples_; }
    // Frame `frame` of channel `channel`.
    float Sample(std::size_t frame, int channel = 0) const {
        return samples_[frame * static_cast<std::size_t>(channels_) +
                        static_cast<std::size_t>(channel)];
    }
    // The samples as signed 16-bit integers (what 8- and 16-bit clips upload).
    std::vector<int16_t> ToPcm16() const;

  private:
    std::vector<float> samples_;
    int channels_ = 1;
    int sample_rate_ = 44100;
    SampleFormat format_ = SampleFormat::Pcm16;
};

using ClipRef = std::shared_ptr<const AudioClip>;

// The float a 16-bit sample stands for, and back (rounded, saturating).
inline float FromPcm16(int16_t sample) {
    return static_cast<float>(sample) / 32768.0f;
}
int16_t ToPcm16(float sample);
// 8-bit WAV samples are unsigned with silence at 128.
inline float FromPcm8(uint8_t sample) {
    return (static_cast<float>(sample) - 128.0f) / 128.0f;
}

}  // namespace engine
