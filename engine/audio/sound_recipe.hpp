#pragma once
// A sound described as layered voices, rendered once into a clip when its asset
// loads. Each voice is one source (a tone or a noise colour) passed through its
// filters, shaped by its envelope, optionally saturated, scaled by its gain and
// placed at its offset in the mix:
//
//   {"format": 1, "type": "AudioClip", "sample_rate": 44100, "sample_format": "pcm16",
//    "peak": 0.9, "gain": 1.0, "length": 0.6,
//    "voices": [
//      {"wave": "white", "duration": 0.25, "seed": 3,
//       "filters": [{"kind": "lowpass", "cutoff": 6000, "cutoff_end": 800, "resonance": 1.2}],
//       "envelope": {"kind": "exponential", "attack": 0.001, "half_life": 0.03}},
//      {"wave": "sine", "frequency": 140, "frequency_end": 45, "duration": 0.2, "offset": 0.002,
//       "gain": 0.8, "drive": 2,
//       "envelope": {"kind": "adsr", "attack": 0.002, "decay": 0.05, "sustain": 0.4,
//                    "release": 0.1}}]}
//
// Units: seconds, hertz, linear gains. Tones start at phase 0; noise is seeded, so
// a recipe renders to the same samples every time.

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

enum class Wave { Sine, Square, Saw, Triangle, WhiteNoise, PinkNoise, BrownNoise };
// How a frequency moves from its start to its end value over the voice.
enum class Sweep { Exponential, Linear };
enum class FilterKind { LowPass, HighPass, BandPass };
enum class EnvelopeKind { None, Adsr, Exponential };

inline bool IsNoise(Wave wave) {
    return wave == Wave::WhiteNoise || wave == Wave::PinkNoise || wave == Wave::BrownNoise;
}

// A resonant two-pole section (12 dB per octave per stage). Band-pass peaks at
// unity gain at the cutoff; `resonance` is the quality factor (0.707: no peak).
struct FilterRecipe {
    FilterKind kind = FilterKind::LowPass;
    float cutoff_hz = 1000.0f;
    float cutoff_end_hz = 0.0f;  // 0: the cutoff stays put
    Sweep sweep = Sweep::Exponential;
    float resonance = 0.70710678f;
    int stages = 1;
};

// ADSR: linear attack to 1, linear decay to the sustain level, held; the last
// `release_seconds` of the voice ramp whatever level there is down to 0.
// Exponential: linear attack to 1, then the level halves every `half_life_seconds`.
struct EnvelopeRecipe {
    EnvelopeKind kind = EnvelopeKind::None;
    float attack_seconds = 0.0f;
    float decay_seconds = 0.0f;
    float sustain_level = 1.0f;
    float release_seconds = 0.0f;
    float half_life_seconds = 0.1f;
};

struct VoiceRecipe {
    Wave wave = Wave::Sine;
    float frequency_hz = 440.0f;
    float frequency_end_hz = 0.0f;  // 0: a steady pitch
    Sweep sweep = Sweep::Exponential;
    float duration_seconds = 0.1f;
    float offset_seconds = 0.0f;
    float gain = 1.0f;
    // tanh saturation after the envelope: 0 is clean, 1..10 increasingly gritty.
    float drive = 0.0f;
    uint32_t seed = 0;  // noise only; 0 derives one from the voice's place in the recipe
    std::vector<FilterRecipe> filters;
    EnvelopeRecipe envelope;
};

struct SoundRecipe {
    static constexpr int kMinSampleRate = 8000;
    static constexpr int kMaxSampleRate = 96000;
    static constexpr float kMaxSeconds = 30.0f;
    static constexpr std::size_t kMaxVoices = 64;
    // Rendering costs each voice's samples times its filters, so both are bounded:
    // a recipe renders in well under a second at any sample rate.
    static constexpr std::size_t kMaxFiltersPerVoice = 8;
    static constexpr float kMaxVoiceSecondsInAll = 60.0f;

    int sample_rate = 44100;
    SampleFormat format = SampleFormat::Pcm16;
    float peak = 0.0f;  // > 0: the mix is scaled so its loudest sample is this (before `gain`)
    float gain = 1.0f;
    float length_seconds = 0.0f;  // 0: until the last voice ends
    std::vector<VoiceRecipe> voices;
};

// Every voice ends with a fade this long, so a cut never clicks.
inline constexpr float kVoiceEndFadeSeconds = 0.002f;

// Renders the mix, mono. The recipe must be valid (ReadSoundRecipe checks files).
AudioClip RenderRecipe(const SoundRecipe& recipe);

}  // namespace engine
