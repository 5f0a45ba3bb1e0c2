/*
 * Opens one backend per world and keeps it in step with the live sources and listeners. They
 * attach when enabled and detach when disabled or destroyed; the lists hold raw pointers, so a
 * component must detach before it is gone. Volume, sound switch and pause combine into one gain in
 * PushListenerGain, while Render handles pause changes, source fields and the listener's pose.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/null_backend.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

AudioBackendKind& DefaultKind() {
    static AudioBackendKind kind = AudioBackendKind::Null;
    return kind;
}

std::unique_ptr<AudioBackend> OpenBackend(World& world, AudioBackendKind kind) {
    std::string why;
    std::unique_ptr<AudioBackend> backend;
    if (kind == AudioBackendKind::Device) backend = OpenDeviceBackend(why);
    if (kind == AudioBackendKind::Loopback) backend = OpenLoopbackBackend(why);
    if (backend) return backend;
    if (kind != AudioBackendKind::Null)
        Log::Info("audio: " + why + "; sound stays silent (null backend)");
    // The clock reads the world by reference, so the world has to outlive this backend.
    return std::make_unique<NullAudioBackend>([&world] { return world.GetTime().RealNow(); });
}

}  // namespace

AudioSystem::AudioSystem(World& world)
    : world_(world), backend_(OpenBackend(world, DefaultKind())) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetDefaultBackend(AudioBackendKind kind) {
    DefaultKind() = kind;
}

AudioBackendKind AudioSystem::DefaultBackend() {
    return DefaultKind();
}

NullAudioBackend* AudioSystem::Recorder() {
    return backend_->Kind() == AudioBackendKind::Null
               ? static_cast<NullAudioBackend*>(backend_.get())
               : nullptr;
}

void AudioSystem::SetListenerVolume(float volume) {
    listener_volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    PushListenerGain();
}

void AudioSystem::SetListenerEnabled(bool enabled) {
    listener_enabled_ = enabled;
    PushListenerGain();
}

void AudioSystem::PushListenerGain() {
    // Switching off or pausing leaves the stored volume alone: at 0.8 the backend gets 0, then 0.8
    // again once sound is on and the world runs.
    backend_->SetListenerGain(listener_enabled_ && !world_paused_ ? listener_volume_ : 0.0f);
}

void AudioSystem::Render() {
    if (world_.Paused() != world_paused_) {
        // The flag is updated before the push because PushListenerGain reads it, not the world.
        world_paused_ = world_.Paused();
        PushListenerGain();
    }
    for (AudioSource* source : sources_)
        source->Sync();
    ListenerPose pose;
    if (!listeners_.empty()) {
        // Listeners stay in the order they attached, so when the front one detaches the next
        // becomes the ear.
        const Transform& ear = listeners_.front()->GetTransform();
        pose = {ear.Position(), ear.Rotation()};
    }
    backend_->SetListenerPose(pose);
}

void AudioSystem::Attach(AudioSource& source) {
    // A source listed twice would be synced twice a frame.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end())
        sources_.push_back(&source);
}

void AudioSystem::Detach(AudioSource& source) {
    std::erase(sources_, &source);
}

void AudioSystem::Attach(AudioListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(&listener);
}

void AudioSystem::Detach(AudioListener& listener) {
    std::erase(listeners_, &listener);
}

}  // namespace engine
