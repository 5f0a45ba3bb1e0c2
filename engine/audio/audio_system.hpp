#pragma once
// The sound of one world: its backend, its audio sources and its listener.
// Components reach it through `GetObject().GetWorld().System<AudioSystem>()`.
//
// Audio time is real time: a sound lasts its clip's length divided by its pitch
// whatever the time scale, because the game lowers pitch itself for slow motion.
//
// Each frame, at render, the fields of every live source (volume, pitch, loop,
// position) are pushed to what it plays, voices that have ended are let go, and
// the listener's pose is taken from the first live AudioListener (the origin,
// facing z, when there is none). Play, Stop and the listener's volume act at once.

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/core/world.hpp"

namespace engine {

class AudioListener;
class AudioSource;
class NullAudioBackend;

class AudioSystem final : public EngineSystem {
  public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The backend that systems made from now on open. Null until the windowed app
    // asks for a device, so headless runs and tests never touch one. A device or
    // loopback that cannot open falls back to Null with one log line: having no
    // sound card is never an error.
    static void SetDefaultBackend(AudioBackendKind kind);
    static AudioBackendKind DefaultBackend();

    AudioBackendKind BackendKind() const { return backend_->Kind(); }
    AudioBackend& Backend() { return *backend_; }
    // The null backend's records and clock, or nullptr when another backend mixes.
    NullAudioBackend* Recorder();

    // The listener's volume (0..1) and whether sound is on at all; both apply at
    // once to everything playing and to what plays later. Sound is switched on
    // and off through AudioListener::SetAudioEnabled, the one switch there is.
    void SetListenerVolume(float volume);
    float ListenerVolume() const { return listener_volume_; }
    bool ListenerEnabled() const { return listener_enabled_; }

    void Render() override;

  private:
    friend class AudioSource;
    friend class AudioListener;
    void Attach(AudioSource& source);
    void Detach(AudioSource& source);
    void Attach(AudioListener& listener);
    void Detach(AudioListener& listener);
    void SetListenerEnabled(bool enabled);
    void PushListenerGain();

    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    float listener_volume_ = 1.0f;
    bool listener_enabled_ = true;
    bool world_paused_ = false;  // a paused world is silent; its sound goes on when it does
};

}  // namespace engine
