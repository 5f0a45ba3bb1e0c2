#pragma once
// Audio sources play clips; the listener is the ear (and the global volume).
//
// A source has one main clip (Play restarts it) and any number of one-shots on
// top (PlayOneShot overlaps whatever plays). Volume, Pitch and Loop may change
// while playing; they reach what plays at the end of the frame. A source stops
// everything when it is disabled, its object deactivated or destroyed.

#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioSystem;

namespace audio_detail {
// Working state that belongs to one live component: copies (templates, clones)
// start without it.
template <class T>
struct Unshared {
    T value{};
    Unshared() = default;
    Unshared(const Unshared&) {}
    Unshared& operator=(const Unshared&) { return *this; }
};
}  // namespace audio_detail

class AudioSource : public Component {
  public:
    ClipRef Clip;
    float Volume = 1.0f;  // 0..1
    // Playback rate, 0..8: 2 is an octave up and half as long; 0 holds the sound
    // where it is, silent, until the pitch rises again.
    float Pitch = 1.0f;
    bool Loop = false;  // the main clip only; one-shots never loop
    bool PlayOnEnable = true;
    // Heard from the object's position (needs a mono clip); otherwise as is.
    bool Spatial = false;
    float MinDistance = 1.0f;    // metres; full volume within it
    float MaxDistance = 500.0f;  // metres; no further fall-off past it

    // Plays Clip from its start, stopping the main clip if it plays (one-shots go on).
    void Play();
    // Plays `clip` once on top of whatever plays; `volume_scale` (0..1) multiplies Volume.
    void PlayOneShot(ClipRef clip);
    void PlayOneShot(ClipRef clip, float volume_scale);
    // Stops the main clip and every one-shot.
    void Stop();
    // True while the main clip or any one-shot still plays.
    bool IsPlaying() const;

    // What plays now, as backend voices: the main clip (kNoVoice when none) and the one-shots.
    VoiceId MainVoice() const;
    std::vector<VoiceId> OneShotVoices() const;

    ~AudioSource() override;

  protected:
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    friend class AudioSystem;
    struct Voice {
        VoiceId id = kNoVoice;
        float volume_scale = 1.0f;
        bool one_shot = false;
    };
    struct Playback {
        AudioSystem* system = nullptr;  // set while live
        std::vector<Voice> voices;
        // The object's path as the records name it, made again only when the
        // object's name or parent changed: a play builds no string.
        std::string path;
        std::string path_name;
        const Object* path_parent = nullptr;
    };

    bool CanPlay(const char* operation) const;
    void Start(const ClipRef& clip, float volume_scale, bool one_shot);
    VoiceParams ParamsFor(const Voice& voice) const;
    void Sync();  // pushes the fields to every voice; lets ended voices go
    void Reap();
    void StopWhere(bool one_shots_too);
    const std::string& Path();

    audio_detail::Unshared<Playback> playback_;
};

// The ear: the first live listener's transform is where spatial sources are heard
// from. The statics are the current world's listener volume and sound switch.
// A listener component that is disabled only stops being the ear; it silences
// nothing.
class AudioListener final : public Component {
  public:
    static void SetVolume(float volume);  // 0..1
    static float Volume();
    // The one sound switch (settings, an ad's mute). Off: nothing is heard; sounds
    // keep their time, so they are where they would be when it is on again.
    static void SetAudioEnabled(bool enabled);
    static bool AudioEnabled();

    ~AudioListener() override;

  protected:
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    audio_detail::Unshared<AudioSystem*> system_;
};

}  // namespace engine
