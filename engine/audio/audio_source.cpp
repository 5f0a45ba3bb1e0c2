/*
 * Turns a source's fields and play calls into backend voices. Play and PlayOneShot pass CanPlay
 * and then Start, which builds the parameters with ParamsFor and keeps the voice id in playback_;
 * Sync, called by the audio system at render, drops ended voices and refreshes the rest. The
 * system pointer is set in OnEnabled and cleared in OnDisabled, and Start, Sync and Reap rely on
 * it being set. The listener part forwards its statics to the current world's audio system and
 * registers live listeners with it.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_system.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

// Any non-finite value gives 0, infinity included, so a broken Volume or Pitch turns into silence
// instead of reaching the backend. A finite Pitch of 12 becomes 8.
float Clamped(float value, float max) {
    return std::isfinite(value) ? std::clamp(value, 0.0f, max) : 0.0f;
}

}  // namespace

AudioSource::~AudioSource() {
    // Normally OnDisabled has let go already; a component torn down without it
    // (its object released wholesale) still must not leave voices behind.
    if (playback_.value.system) {
        StopWhere(true);
        playback_.value.system->Detach(*this);
    }
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    if (!Clip) {
        Log::Warning("AudioSource on \"" + GetObject().Path() + "\" has no Clip to play");
        return;
    }
    // Only the main voice is released here, which keeps the list to at most one voice that is not
    // a one-shot; MainVoice relies on that when it returns the first match.
    StopWhere(false);
    Start(Clip, 1.0f, false);
}

void AudioSource::PlayOneShot(ClipRef clip) {
    PlayOneShot(std::move(clip), 1.0f);
}

void AudioSource::PlayOneShot(ClipRef clip, float volume_scale) {
    if (!CanPlay("PlayOneShot")) return;
    if (!clip) {
        Log::Warning("PlayOneShot on \"" + GetObject().Path() + "\" was given no clip");
        return;
    }
    // Ended voices are otherwise let go only at render, so reaping first gives theirs back to the
    // backend before another is asked for.
    Reap();
    Start(clip, Clamped(volume_scale, 1.0f), true);
}

void AudioSource::Stop() {
    StopWhere(true);
}

// Asks the backend about each voice, because the list may still hold ended ones until the next
// Reap.
bool AudioSource::IsPlaying() const {
    const Playback& playback = playback_.value;
    if (!playback.system) return false;
    return std::any_of(playback.voices.begin(), playback.voices.end(), [&](const Voice& voice) {
        return playback.system->Backend().IsPlaying(voice.id);
    });
}

VoiceId AudioSource::MainVoice() const {
    for (const Voice& voice : playback_.value.voices)
        if (!voice.one_shot) return voice.id;
    return kNoVoice;
}

std::vector<VoiceId> AudioSource::OneShotVoices() const {
    std::vector<VoiceId> ids;
    for (const Voice& voice : playback_.value.voices)
        if (voice.one_shot) ids.push_back(voice.id);
    return ids;
}

void AudioSource::OnEnabled() {
    // The system must be set before Play below, since CanPlay refuses without it. Testing Clip
    // there keeps a source with no clip from logging a warning each time it is enabled.
    playback_.value.system = &GetObject().GetWorld().System<AudioSystem>();
    playback_.value.system->Attach(*this);
    if (PlayOnEnable && Clip) Play();
}

void AudioSource::OnDisabled() {
    // Voices go first: StopWhere does nothing once the system pointer is null. Clearing the
    // pointer afterwards also tells the destructor that there is nothing left to release.
    StopWhere(true);
    if (playback_.value.system) playback_.value.system->Detach(*this);
    playback_.value.system = nullptr;
}

bool AudioSource::CanPlay(const char* operation) const {
    if (IsActiveAndEnabled() && playback_.value.system) return true;
    Log::Warning(std::string(operation) + " on \"" + GetObject().Path() +
                 "\": an AudioSource plays only while enabled on an active object");
    return false;
}

const std::string& AudioSource::Path() {
    Playback& playback = playback_.value;
    const Object& object = GetObject();
    if (playback.path.empty() || playback.path_parent != object.Parent() ||
        playback.path_name != object.Name()) {
        playback.path = object.Path();
        playback.path_name = object.Name();
        playback.path_parent = object.Parent();
    }
    return playback.path;
}

void AudioSource::Start(const ClipRef& clip, float volume_scale, bool one_shot) {
    // The id is filled in after the backend answers; ParamsFor needs only the scale and the
    // one-shot flag. A refused start returns kNoVoice and is not kept, so every listed voice has a
    // real id.
    Voice voice{kNoVoice, volume_scale, one_shot};
    VoiceStart start{clip, ParamsFor(voice), one_shot, Path()};
    voice.id = playback_.value.system->Backend().Start(start);
    if (voice.id != kNoVoice) playback_.value.voices.push_back(voice);
}

VoiceParams AudioSource::ParamsFor(const Voice& voice) const {
    VoiceParams params;
    // The scale given at the start stays with the voice while Volume is read afresh: Volume 0.5
    // with scale 0.5 gives 0.25, and raising Volume to 1 later gives 0.5.
    params.gain = Clamped(Volume, 1.0f) * voice.volume_scale;
    params.pitch = Clamped(Pitch, kMaxPitch);
    params.loop = Loop && !voice.one_shot;
    params.spatial = Spatial;
    params.position = GetTransform().Position();
    params.min_distance = MinDistance;
    params.max_distance = MaxDistance;
    return params;
}

void AudioSource::Sync() {
    // Reaping first means only voices that still play are updated.
    Reap();
    AudioBackend& backend = playback_.value.system->Backend();
    for (const Voice& voice : playback_.value.voices)
        backend.Update(voice.id, ParamsFor(voice));
}

void AudioSource::Reap() {
    AudioBackend& backend = playback_.value.system->Backend();
    std::erase_if(playback_.value.voices, [&](const Voice& voice) {
        if (backend.IsPlaying(voice.id)) return false;
        // The backend holds an ended voice until it is released, so the release and the removal
        // from the list go together.
        backend.Release(voice.id);
        return true;
    });
}

void AudioSource::StopWhere(bool one_shots_too) {
    Playback& playback = playback_.value;
    if (!playback.system) return;
    std::erase_if(playback.voices, [&](const Voice& voice) {
        if (voice.one_shot && !one_shots_too) return false;
        playback.system->Backend().Release(voice.id);
        return true;
    });
}

// The listener -------------------------------------------------------------

void AudioListener::SetVolume(float volume) {
    World::Current().System<AudioSystem>().SetListenerVolume(volume);
}

float AudioListener::Volume() {
    return World::Current().System<AudioSystem>().ListenerVolume();
}

void AudioListener::SetAudioEnabled(bool enabled) {
    World::Current().System<AudioSystem>().SetListenerEnabled(enabled);
}

bool AudioListener::AudioEnabled() {
    return World::Current().System<AudioSystem>().ListenerEnabled();
}

AudioListener::~AudioListener() {
    if (system_.value) system_.value->Detach(*this);
}

void AudioListener::OnEnabled() {
    system_.value = &GetObject().GetWorld().System<AudioSystem>();
    system_.value->Attach(*this);
}

void AudioListener::OnDisabled() {
    if (system_.value) system_.value->Detach(*this);
    system_.value = nullptr;
}

}  // namespace engine
