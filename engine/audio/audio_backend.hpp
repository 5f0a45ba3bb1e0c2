#pragma once
// What mixes and plays sounds. The audio system talks to one backend, chosen when
// it is made:
// - Null: silent, keeps time exactly as a device would and records every play.
//   Headless runs and tests; also the fallback when no device opens.
// - Device: OpenAL Soft on the default output device.
// - Loopback: OpenAL Soft mixing into memory on request (Render), no device at all.
//
// A voice is one playing clip. Its id stays valid (IsPlaying false once it has
// ended) until Release; ids are never reused.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class AudioBackendKind { Null, Device, Loopback };
const char* BackendName(AudioBackendKind kind);

using VoiceId = uint32_t;
inline constexpr VoiceId kNoVoice = 0;

// The highest playback rate a voice takes; pitch is clamped to 0..kMaxPitch.
inline constexpr float kMaxPitch = 8.0f;

struct VoiceParams {
    float gain = 1.0f;   // 0..1, before the listener's volume
    float pitch = 1.0f;  // playback rate: 2 is an octave up and half as long; 0 holds still, silent
    bool loop = false;
    bool spatial = false;  // false: heard as is, wherever the listener stands
    Vec3 position{0.0f};   // world position, when spatial
    // Inverse-distance fall-off: full gain within min_distance, no further fall past max_distance.
    float min_distance = 1.0f;
    float max_distance = 500.0f;
};

struct VoiceStart {
    ClipRef clip;
    VoiceParams params;
    bool one_shot = false;    // for records: overlaps what its source plays
    std::string_view source;  // for records: the playing object's path, for the call only
};

struct ListenerPose {
    Vec3 position{0.0f};
    Quat rotation = kIdentity;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual AudioBackendKind Kind() const = 0;

    // kNoVoice when the clip cannot be played (no free voice left).
    virtual VoiceId Start(const VoiceStart& start) = 0;
    virtual void Update(VoiceId voice, const VoiceParams& params) = 0;
    // True until the clip has played to its end (never, looping) or the voice was released.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Stops the voice if it still plays and forgets it.
    virtual void Release(VoiceId voice) = 0;

    // The listener's volume (0..1); 0 also when sound is switched off.
    virtual void SetListenerGain(float gain) = 0;
    virtual void SetListenerPose(const ListenerPose& pose) = 0;

    // Loopback only: mixes the next frames of output into `interleaved_stereo`
    // (two floats per frame, 44100 frames per second). False elsewhere.
    virtual bool Render(std::span<float> /*interleaved_stereo*/) { return false; }
};

// Mixing backends; nullptr (with `why` filled) when OpenAL cannot provide one.
std::unique_ptr<AudioBackend> OpenDeviceBackend(std::string& why);
std::unique_ptr<AudioBackend> OpenLoopbackBackend(std::string& why);
inline constexpr int kLoopbackSampleRate = 44100;

}  // namespace engine
