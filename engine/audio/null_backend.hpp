#pragma once
// The silent backend: no device, no mixing, but time is kept exactly as a device
// would keep it. A voice plays for its clip's length divided by its pitch, in real
// time (the world's RealNow()): slow motion does not stretch sounds, because the
// game already lowers their pitch for it. Pitch 0 holds a voice where it is.
//
// Every play is recorded (clip, volume, pitch, one-shot or not, when) so tests
// and headless runs can check what would have been heard.

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/voice_table.hpp"

namespace engine {

struct PlayRecord {
    ClipRef clip;
    float volume = 1.0f;  // the voice's gain when it started, before the listener's
    float pitch = 1.0f;
    bool one_shot = false;
    bool loop = false;
    double real_time = 0.0;      // seconds, the world's real time when it started
    float listener_gain = 1.0f;  // the listener's gain then (0: sound switched off)
    std::string_view source;     // the playing object's path (held by the backend)
};

class NullAudioBackend final : public AudioBackend {
  public:
    // Beyond this many records the oldest half is dropped (long headless runs).
    static constexpr std::size_t kMaxRecords = 4096;

    // `real_now` reads the listener's clock in seconds.
    explicit NullAudioBackend(std::function<double()> real_now);

    AudioBackendKind Kind() const override { return AudioBackendKind::Null; }
    VoiceId Start(const VoiceStart& start) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    bool IsPlaying(VoiceId voice) const override;
    void Release(VoiceId voice) override;
    void SetListenerGain(float gain) override { listener_gain_ = gain; }
    void SetListenerPose(const ListenerPose& pose) override { listener_ = pose; }

    const std::vector<PlayRecord>& Plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    // Voices that are still playing.
    std::size_t PlayingCount() const;
    // Seconds into the voice's clip (wrapped for loops, the length once ended); 0 when unknown.
    double PositionSeconds(VoiceId voice) const;
    // The gain the listener hears the voice at: its gain x the listener's gain x
    // distance fall-off; 0 once it has ended, while its pitch is 0, or when unknown.
    float HeardGain(VoiceId voice) const;
    float ListenerGain() const { return listener_gain_; }
    const VoiceParams* Params(VoiceId voice) const;

  private:
    struct Voice {
        ClipRef clip;
        VoiceParams params;
        double position = 0.0;  // clip seconds at `since`, unwrapped
        double since = 0.0;     // real seconds
        bool ended = false;     // latched: an ended voice never plays again
    };
    double Played(const Voice& voice) const;  // unwrapped clip seconds now
    bool Ended(const Voice& voice) const;
    void Record(const VoiceStart& start);

    std::function<double()> real_now_;
    VoiceTable<Voice> voices_;
    std::vector<PlayRecord> plays_;
    std::set<std::string, std::less<>> source_paths_;  // what records' sources point into
    ListenerPose listener_;
    float listener_gain_ = 1.0f;
    VoiceId next_id_ = 1;
};

}  // namespace engine
