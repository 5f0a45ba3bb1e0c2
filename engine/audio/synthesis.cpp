// Rendering of sound recipes: oscillators, noise colours, biquad filters and
// envelopes, mixed voice by voice. Internal arithmetic is double precision; the
// clip rounds to its sample format at the end.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/sound_recipe.hpp"

namespace engine {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// Moves from `start` to `end` (0: stays at `start`) as `progress` goes 0..1.
double Swept(double start, double end, Sweep sweep, double progress) {
    if (end <= 0.0) return start;
    if (sweep == Sweep::Linear) return start + (end - start) * progress;
    return start * std::pow(end / start, progress);
}

// Smooths a step at phase 0 of a naive waveform (polynomial band-limited step):
// most of the aliasing of square and saw waves goes away.
double PolyBlep(double phase, double step) {
    if (phase < step) {
        double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double ToneAt(Wave wave, double phase, double step) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTau * phase);
        case Wave::Square: {
            double naive = phase < 0.5 ? 1.0 : -1.0;
            return naive + PolyBlep(phase, step) - PolyBlep(std::fmod(phase + 0.5, 1.0), step);
        }
        case Wave::Saw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, step);
        case Wave::Triangle:
            return 1.0 - 4.0 * std::fabs(std::fmod(phase + 0.25, 1.0) - 0.5);
        default:
            return 0.0;
    }
}

// xorshift32: a fixed generator, so noise never depends on the library or on the
// game's own random sequence.
class NoiseSource {
  public:
    NoiseSource(Wave colour, uint32_t seed) : colour_(colour), state_(Scramble(seed)) {}

    double Next() {
        double white = White();
        if (colour_ == Wave::PinkNoise) return Pink(white);
        if (colour_ == Wave::BrownNoise) return Brown(white);
        return white;
    }

  private:
    // Spreads small seeds over the whole state, so the first samples are as random
    // as the rest (xorshift's first outputs from a small state are not).
    static uint32_t Scramble(uint32_t seed) {
        seed ^= seed >> 16;
        seed *= 0x7feb352du;
        seed ^= seed >> 15;
        seed *= 0x846ca68bu;
        seed ^= seed >> 16;
        return seed ? seed : 0x9e3779b9u;
    }
    double White() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    // Paul Kellet's refined filter: -3 dB per octave within 0.05 dB above 9 Hz.
    double Pink(double white) {
        b_[0] = 0.99886 * b_[0] + white * 0.0555179;
        b_[1] = 0.99332 * b_[1] + white * 0.0750759;
        b_[2] = 0.96900 * b_[2] + white * 0.1538520;
        b_[3] = 0.86650 * b_[3] + white * 0.3104856;
        b_[4] = 0.55000 * b_[4] + white * 0.5329522;
        b_[5] = -0.7616 * b_[5] - white * 0.0168980;
        double pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + white * 0.5362;
        b_[6] = white * 0.115926;
        return pink * 0.11;  // about the peak level of the white source
    }
    // Leaky integration (-6 dB per octave); the leak keeps it from wandering off.
    double Brown(double white) {
        b_[0] = (b_[0] + 0.02 * white) / 1.02;
        return b_[0] * 3.5;
    }

    Wave colour_;
    uint32_t state_;
    double b_[7] = {};
};

// One RBJ biquad in transposed direct form II.
class Biquad {
  public:
    void Tune(FilterKind kind, double cutoff_hz, double q, double sample_rate) {
        double w0 = kTau * cutoff_hz / sample_rate;
        double cosine = std::cos(w0);
        double alpha = std::sin(w0) / (2.0 * q);
        double a0 = 1.0 + alpha;
        a1_ = -2.0 * cosine / a0;
        a2_ = (1.0 - alpha) / a0;
        if (kind == FilterKind::LowPass) {
            b0_ = b2_ = (1.0 - cosine) / 2.0 / a0;
            b1_ = (1.0 - cosine) / a0;
        } else if (kind == FilterKind::HighPass) {
            b0_ = b2_ = (1.0 + cosine) / 2.0 / a0;
            b1_ = -(1.0 + cosine) / a0;
        } else {
            b0_ = alpha / a0;
            b1_ = 0.0;
            b2_ = -alpha / a0;
        }
    }
    double Process(double x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

  private:
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double z1_ = 0.0, z2_ = 0.0;
};

class FilterStage {
  public:
    FilterStage(const FilterRecipe& recipe, double sample_rate)
        : recipe_(recipe), sample_rate_(sample_rate), sections_(recipe.stages) {
        Retune(0.0);
    }
    double Process(double x, double progress) {
        if (recipe_.cutoff_end_hz > 0.0f && ++since_tuned_ >= kRetuneSamples) Retune(progress);
        for (Biquad& section : sections_)
            x = section.Process(x);
        return x;
    }

  private:
    // A swept cutoff moves in steps this many samples apart (0.7 ms at 44100 Hz):
    // inaudible, and the trigonometry of retuning stays off the per-sample path.
    static constexpr int kRetuneSamples = 32;

    void Retune(double progress) {
        since_tuned_ = 0;
        double cutoff = Swept(recipe_.cutoff_hz, recipe_.cutoff_end_hz, recipe_.sweep, progress);
        cutoff = std::clamp(cutoff, 1.0, 0.49 * sample_rate_);
        for (Biquad& section : sections_)
            section.Tune(recipe_.kind, cutoff, recipe_.resonance, sample_rate_);
    }

    FilterRecipe recipe_;
    double sample_rate_;
    std::vector<Biquad> sections_;
    int since_tuned_ = 0;
};

double EnvelopeAt(const EnvelopeRecipe& envelope, double t, double duration) {
    if (envelope.kind == EnvelopeKind::None) return 1.0;
    if (envelope.attack_seconds > 0.0f && t < envelope.attack_seconds)
        return t / envelope.attack_seconds;
    double after_attack = t - envelope.attack_seconds;
    if (envelope.kind == EnvelopeKind::Exponential)
        return std::exp2(-after_attack / envelope.half_life_seconds);
    double level = envelope.sustain_level;
    if (after_attack < envelope.decay_seconds)
        level = 1.0 - (1.0 - level) * after_attack / envelope.decay_seconds;
    double release_start = duration - envelope.release_seconds;
    if (envelope.release_seconds > 0.0f && t > release_start)
        level *= std::max(0.0, (duration - t) / envelope.release_seconds);
    return level;
}

double Saturate(double x, double drive) {
    return drive > 0.0 ? std::tanh(drive * x) / std::tanh(drive) : x;
}

std::size_t SamplesFor(double seconds, int sample_rate) {
    return static_cast<std::size_t>(std::llround(seconds * sample_rate));
}

// The voice's source before filtering: a phase-accumulating oscillator or noise.
class VoiceSource {
  public:
    VoiceSource(const VoiceRecipe& voice, uint32_t seed, double sample_rate)
        : voice_(voice), sample_rate_(sample_rate), noise_(voice.wave, seed) {}

    double Next(double progress) {
        if (IsNoise(voice_.wave)) return noise_.Next();
        double frequency =
            Swept(voice_.frequency_hz, voice_.frequency_end_hz, voice_.sweep, progress);
        double step = frequency / sample_rate_;
        double value = ToneAt(voice_.wave, phase_, step);
        phase_ = std::fmod(phase_ + step, 1.0);
        return value;
    }

  private:
    const VoiceRecipe& voice_;
    double sample_rate_;
    NoiseSource noise_;
    double phase_ = 0.0;
};

void MixVoice(const VoiceRecipe& voice, std::size_t index, int sample_rate,
              std::vector<double>& mix) {
    std::size_t start = SamplesFor(voice.offset_seconds, sample_rate);
    std::size_t count = SamplesFor(voice.duration_seconds, sample_rate);
    if (start >= mix.size()) return;
    uint32_t seed = voice.seed ? voice.seed : static_cast<uint32_t>(index + 1) * 2654435761u;
    VoiceSource source(voice, seed, sample_rate);
    std::vector<FilterStage> filters;
    for (const FilterRecipe& filter : voice.filters)
        filters.emplace_back(filter, sample_rate);
    double fade = std::max(1.0, static_cast<double>(kVoiceEndFadeSeconds) * sample_rate);
    count = std::min(count, mix.size() - start);
    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / sample_rate;
        double progress = t / voice.duration_seconds;
        double x = source.Next(progress);
        for (FilterStage& filter : filters)
            x = filter.Process(x, progress);
        x *= EnvelopeAt(voice.envelope, t, voice.duration_seconds);
        x *= std::min(1.0, static_cast<double>(count - i) / fade);
        mix[start + i] += voice.gain * Saturate(x, voice.drive);
    }
}

double RecipeSeconds(const SoundRecipe& recipe) {
    if (recipe.length_seconds > 0.0f) return recipe.length_seconds;
    double end = 0.0;
    for (const VoiceRecipe& voice : recipe.voices)
        end = std::max(end, static_cast<double>(voice.offset_seconds) + voice.duration_seconds);
    return end;
}

}  // namespace

AudioClip RenderRecipe(const SoundRecipe& recipe) {
    std::vector<double> mix(SamplesFor(RecipeSeconds(recipe), recipe.sample_rate), 0.0);
    for (std::size_t i = 0; i < recipe.voices.size(); ++i)
        MixVoice(recipe.voices[i], i, recipe.sample_rate, mix);
    double scale = recipe.gain;
    if (recipe.peak > 0.0f) {
        double loudest = 0.0;
        for (double sample : mix)
            loudest = std::max(loudest, std::fabs(sample));
        if (loudest > 0.0) scale *= recipe.peak / loudest;
    }
    std::vector<float> samples(mix.size());
    std::transform(mix.begin(), mix.end(), samples.begin(),
                   [scale](double sample) { return static_cast<float>(sample * scale); });
    return AudioClip(std::move(samples), 1, recipe.sample_rate, recipe.format);
}

}  // namespace engine
