/*
 * Simulates playback with arithmetic on a clock instead of mixing. A voice stores a clip position,
 * the real time at which it was taken and its parameters; Played extends that position to the
 * present, and Ended, PositionSeconds and HeardGain derive their answers from it. Nothing ticks,
 * so a voice ends simply because the clock has moved on, and it stays in the table until Release.
 */
#include "engine/audio/null_backend.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

NullAudioBackend::NullAudioBackend(std::function<double()> real_now)
    : real_now_(std::move(real_now)) {}

VoiceId NullAudioBackend::Start(const VoiceStart& start) {
    if (!start.clip) return kNoVoice;
    Record(start);
    // Ids count up from 1, which keeps them apart from kNoVoice.
    VoiceId id = next_id_++;
    voices_.Add(id, Voice{start.clip, start.params, 0.0, real_now_(), false});
    return id;
}

// The records take their room once, and each source's path is kept once: a
// steady run of plays allocates nothing.
void NullAudioBackend::Record(const VoiceStart& start) {
    if (plays_.capacity() < kMaxRecords) plays_.reserve(kMaxRecords);
    // At 4096 records the oldest 2048 go; erasing keeps the capacity, so the next plays still fit
    // without growing.
    if (plays_.size() >= kMaxRecords)
        plays_.erase(plays_.begin(), plays_.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 2));
    auto path = source_paths_.find(start.source);
    // Set nodes do not move when others are added, so the views that records hold into these
    // strings stay valid.
    if (path == source_paths_.end()) path = source_paths_.emplace(start.source).first;
    plays_.push_back({start.clip, start.params.gain, start.params.pitch, start.one_shot,
                      start.params.loop, real_now_(), listener_gain_, *path});
}

// Rebases the voice at the present so the new pitch counts from now on.
void NullAudioBackend::Update(VoiceId id, const VoiceParams& params) {
    auto found = voices_.find(id);
    if (found == voices_.end()) return;
    Voice& voice = found->second;
    // Latched under the old parameters: otherwise switching loop on, for instance, would revive a
    // voice that had already ended.
    voice.ended = Ended(voice);
    double length = voice.clip->LengthSeconds();
    double played = Played(voice);
    // Position is taken before `since` and the parameters change, as Played uses both. A 2 s loop
    // that has played 5 s wraps to 1 s, so turning loop off lets it finish its last second instead
    // of ending at once. The length test avoids fmod by zero.
    voice.position = voice.params.loop && length > 0.0 ? std::fmod(played, length) : played;
    voice.since = real_now_();
    voice.params = params;
}

bool NullAudioBackend::IsPlaying(VoiceId id) const {
    auto found = voices_.find(id);
    return found != voices_.end() && !Ended(found->second);
}

void NullAudioBackend::Release(VoiceId id) {
    voices_.erase(id);
}

std::size_t NullAudioBackend::PlayingCount() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(),
                      [this](const auto& entry) { return !Ended(entry.second); }));
}

double NullAudioBackend::PositionSeconds(VoiceId id) const {
    auto found = voices_.find(id);
    if (found == voices_.end()) return 0.0;
    const Voice& voice = found->second;
    double length = voice.clip->LengthSeconds();
    // Played keeps growing after the end, so an ended voice reports the clip's length instead.
    if (Ended(voice)) return length;
    double played = Played(voice);
    return voice.params.loop && length > 0.0 ? std::fmod(played, length) : played;
}

float NullAudioBackend::HeardGain(VoiceId id) const {
    auto found = voices_.find(id);
    if (found == voices_.end() || Ended(found->second)) return 0.0f;
    const VoiceParams& params = found->second.params;
    if (!(params.pitch > 0.0f)) return 0.0f;
    float gain = params.gain * listener_gain_;
    if (!params.spatial) return gain;
    // Inverse distance, clamped to min..max distance: the fall-off OpenAL applies.
    float near = std::max(params.min_distance, 1e-3f);
    // Keeping far at least near gives clamp a valid range, and near is never 0, so a source at the
    // listener's position divides safely. With near 1 and far 500, a distance of 4 gives a quarter
    // of the gain.
    float far = std::max(params.max_distance, near);
    float distance = std::clamp(glm::length(params.position - listener_.position), near, far);
    return gain * near / distance;
}

const VoiceParams* NullAudioBackend::Params(VoiceId id) const {
    auto found = voices_.find(id);
    return found == voices_.end() ? nullptr : &found->second.params;
}

double NullAudioBackend::Played(const Voice& voice) const {
    return voice.position + (real_now_() - voice.since) * std::max(0.0f, voice.params.pitch);
}

bool NullAudioBackend::Ended(const Voice& voice) const {
    if (voice.ended) return true;
    // A looping voice has no end unless its clip is empty, which counts as ended at once.
    if (voice.params.loop) return voice.clip->LengthSeconds() <= 0.0;
    return Played(voice) >= voice.clip->LengthSeconds();
}

}  // namespace engine
