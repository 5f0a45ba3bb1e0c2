/*
 * Checks a sound recipe's JSON against key lists, name tables and ranges, and copies its values
 * into a SoundRecipe. Reading goes from the root to the voices, then into each voice's source
 * keys, filters and envelope, with a ReadContext passed down that knows where in the JSON an error
 * belongs. The readers mostly carry on after a problem, so one pass can report many; they stop
 * early where later checks would depend on what failed. Absent optional keys keep the structs'
 * defaults, and after a false result the recipe may be partly filled.
 */
#include "engine/audio/recipe_reader.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

// A vector rather than a map, so error messages list the names in the order written here.
template <class E>
using Choices = std::vector<std::pair<std::string, E>>;

const Choices<Wave> kWaves = {{"sine", Wave::Sine},        {"square", Wave::Square},
                              {"saw", Wave::Saw},          {"triangle", Wave::Triangle},
                              {"white", Wave::WhiteNoise}, {"pink", Wave::PinkNoise},
                              {"brown", Wave::BrownNoise}};
const Choices<Sweep> kSweeps = {{"exponential", Sweep::Exponential}, {"linear", Sweep::Linear}};
const Choices<FilterKind> kFilterKinds = {{"lowpass", FilterKind::LowPass},
                                          {"highpass", FilterKind::HighPass},
                                          {"bandpass", FilterKind::BandPass}};
const Choices<EnvelopeKind> kEnvelopeKinds = {{"adsr", EnvelopeKind::Adsr},
                                              {"exponential", EnvelopeKind::Exponential}};
const Choices<SampleFormat> kSampleFormats = {{"pcm16", SampleFormat::Pcm16},
                                              {"float", SampleFormat::Float32}};

// "format" and "type" are accepted as known keys, but this reader does not look at their values.
const std::vector<std::string> kRootKeys = {"format", "type", "sample_rate", "sample_format",
                                            "peak",   "gain", "length",      "voices"};
// Holds the keys of tones and noise together; ReadSourceKeys then rejects those that do not suit
// the wave.
const std::vector<std::string> kVoiceKeys = {"wave",     "frequency", "frequency_end", "sweep",
                                             "duration", "offset",    "gain",          "drive",
                                             "seed",     "filters",   "envelope"};
const std::vector<std::string> kFilterKeys = {"kind",  "cutoff",    "cutoff_end",
                                              "sweep", "resonance", "stages"};
const std::vector<std::string> kAdsrKeys = {"kind", "attack", "decay", "sustain", "release"};
const std::vector<std::string> kExponentialKeys = {"kind", "attack", "half_life"};

std::string Number(double value) {
    std::ostringstream text;
    // Ten significant digits are just enough to print the largest seed, 4294967295, in full; the
    // stream's default of six would give 4.29497e+09. Whole values print without decimals, so 30.0
    // becomes "30".
    text << std::setprecision(10) << value;
    return text.str();
}

// Bounds of a number; an open end excludes its value.
struct Range {
    double min;
    double max;
    bool min_open = false;
    bool max_open = false;

    bool Contains(double value) const {
        return (min_open ? value > min : value >= min) && (max_open ? value < max : value <= max);
    }
    // Words the bounds for an error message: {1, 4} with "a whole number" gives "a whole number
    // from 1 to 4", {0, 1, true} with "a number" gives "a number above 0 and up to 1", and both
    // ends open gives "above 0 and below 22050".
    std::string Text(const char* kind) const {
        return std::string(kind) + (min_open ? " above " : " from ") + Number(min) +
               (max_open ? " and below " : (min_open ? " and up to " : " to ")) + Number(max);
    }
};

// Each Read* leaves `out` alone when `key` is absent and reports a value that does not fit.
bool ReadNumber(const Json& object, const char* key, float& out, const Range& range,
                const ReadContext& context) {
    if (!object.contains(key)) return true;
    const Json& value = object[key];
    // The type is tested first, so the conversion to double runs only on numbers. The range is
    // checked on the double, before it is narrowed to float.
    if (!value.is_number() || !std::isfinite(value.get<double>()) ||
        !range.Contains(value.get<double>())) {
        context.At(key).Error("expected " + range.Text("a number") + ", found " + Describe(value));
        return false;
    }
    out = value.get<float>();
    return true;
}

// Accepts a number by value, not by how it is written: 2.0 reads as 2, while 2.5 is refused. The
// range must fit inside `I`, since the final cast does not check.
template <class I>
bool ReadWhole(const Json& object, const char* key, I& out, const Range& range,
               const ReadContext& context) {
    if (!object.contains(key)) return true;
    const Json& value = object[key];
    // 0.5 merely stands in for something that is not a number; the type test below refuses it
    // anyway.
    double number = value.is_number() ? value.get<double>() : 0.5;
    if (!value.is_number() || std::floor(number) != number || !range.Contains(number)) {
        context.At(key).Error("expected " + range.Text("a whole number") + ", found " +
                              Describe(value));
        return false;
    }
    out = static_cast<I>(number);
    return true;
}

template <class E>
std::string ChoiceList(const Choices<E>& choices) {
    std::string list;
    for (const auto& [name, value] : choices)
        list += (list.empty() ? "\"" : ", \"") + name + "\"";
    return list;
}

// Names must match exactly, including case. A wrong string also gets the nearest name suggested; a
// value of another type has no text to compare, so it gets only the list.
template <class E>
bool ReadChoice(const Json& object, const char* key, const Choices<E>& choices, E& out,
                const ReadContext& context) {
    if (!object.contains(key)) return true;
    const Json& value = object[key];
    std::string text = value.is_string() ? value.get<std::string>() : "";
    for (const auto& [name, choice] : choices) {
        if (value.is_string() && name == text) {
            out = choice;
            return true;
        }
    }
    std::vector<std::string> names;
    for (const auto& [name, choice] : choices)
        names.push_back(name);
    context.At(key).Error("expected one of " + ChoiceList(choices) + ", found " + Describe(value) +
                          (value.is_string() ? DidYouMean(text, names) : ""));
    return false;
}

// The error goes to the enclosing object, as the missing key has no place of its own. Callers
// write Require && Read...: the readers accept an absent key, so Require alone makes it mandatory,
// and the && avoids a second complaint.
bool Require(const Json& object, const char* key, const std::string& what,
             const ReadContext& context) {
    if (object.contains(key)) return true;
    context.Error(what + " needs \"" + key + "\"");
    return false;
}

// Callers return at once on false, because the key lookups that follow only make sense on an
// object.
bool ExpectObject(const Json& value, const std::string& what, const ReadContext& context) {
    if (value.is_object()) return true;
    context.Error("expected " + what + " (an object), found " + Describe(value));
    return false;
}

// Both ends are excluded: 0 Hz is no tone, and sampled sound can only hold frequencies below half
// its rate. At 44100 Hz the limit is 22050.
Range Audible(int sample_rate) {
    return {0.0, sample_rate / 2.0, true, true};
}

bool ReadFilter(const Json& json, int sample_rate, const ReadContext& context,
                FilterRecipe& filter) {
    if (!ExpectObject(json, "a filter", context)) return false;
    // `ok &=` always evaluates its right side, unlike &&, so each key is checked even after an
    // earlier one has failed.
    bool ok = CheckKnownKeys(json, kFilterKeys, "a filter", context);
    ok &= Require(json, "kind", "a filter", context) &&
          ReadChoice(json, "kind", kFilterKinds, filter.kind, context);
    ok &= Require(json, "cutoff", "a filter", context) &&
          ReadNumber(json, "cutoff", filter.cutoff_hz, Audible(sample_rate), context);
    // Left out, the end stays 0 and the cutoff does not move. Writing 0 in the file is an error,
    // since the range excludes it.
    ok &= ReadNumber(json, "cutoff_end", filter.cutoff_end_hz, Audible(sample_rate), context);
    ok &= ReadChoice(json, "sweep", kSweeps, filter.sweep, context);
    ok &= ReadNumber(json, "resonance", filter.resonance, {0.1, 30.0}, context);
    ok &= ReadWhole(json, "stages", filter.stages, {1, 4}, context);
    return ok;
}

bool ReadFilters(const Json& voice, int sample_rate, const ReadContext& context,
                 std::vector<FilterRecipe>& filters) {
    if (!voice.contains("filters")) return true;
    const Json& list = voice["filters"];
    ReadContext at = context.At("filters");
    if (!list.is_array()) {
        at.Error("expected a list of filters, found " + Describe(list));
        return false;
    }
    // Checked before the resize, so an oversized list is refused without allocating or reading its
    // entries.
    if (!WithinCount(list.size(), SoundRecipe::kMaxFiltersPerVoice, "a voice", "filters", at))
        return false;
    bool ok = true;
    // Each entry starts with FilterRecipe's defaults, which remain for the keys its JSON leaves
    // out.
    filters.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        ok &= ReadFilter(list[i], sample_rate, at.At(i), filters[i]);
    return ok;
}

// Without the key the envelope stays at kind None, which has no name in the file format. A bad
// "kind" ends the reading here, because the kind decides which other keys are allowed.
bool ReadEnvelope(const Json& voice, const ReadContext& context, EnvelopeRecipe& envelope) {
    if (!voice.contains("envelope")) return true;
    const Json& json = voice["envelope"];
    ReadContext at = context.At("envelope");
    if (!ExpectObject(json, "an envelope", at)) return false;
    if (!Require(json, "kind", "an envelope", at) ||
        !ReadChoice(json, "kind", kEnvelopeKinds, envelope.kind, at))
        return false;
    const Range seconds{0.0, SoundRecipe::kMaxSeconds};
    bool adsr = envelope.kind == EnvelopeKind::Adsr;
    bool ok = CheckKnownKeys(json, adsr ? kAdsrKeys : kExponentialKeys,
                             adsr ? "an ADSR envelope" : "an exponential envelope", at);
    ok &= ReadNumber(json, "attack", envelope.attack_seconds, seconds, at);
    if (adsr) {
        ok &= ReadNumber(json, "decay", envelope.decay_seconds, seconds, at);
        ok &= ReadNumber(json, "sustain", envelope.sustain_level, {0.0, 1.0}, at);
        ok &= ReadNumber(json, "release", envelope.release_seconds, seconds, at);
    } else {
        // Required and above 0, unlike the ADSR times, which may be left out or be 0: a level
        // cannot halve every 0 seconds.
        ok &= Require(json, "half_life", "an exponential envelope", at) &&
              ReadNumber(json, "half_life", envelope.half_life_seconds,
                         {0.0, SoundRecipe::kMaxSeconds, true}, at);
    }
    return ok;
}

// Tones take a pitch; noise takes a seed. Keys of the other kind are mistakes.
bool ReadSourceKeys(const Json& json, int sample_rate, const ReadContext& context,
                    VoiceRecipe& voice) {
    bool ok = true;
    if (IsNoise(voice.wave)) {
        // These are known voice keys, so CheckKnownKeys lets them pass; here each gets a message
        // that says why it does not belong.
        for (const char* key : {"frequency", "frequency_end", "sweep"}) {
            if (!json.contains(key)) continue;
            context.At(key).Error("a noise voice has no \"" + std::string(key) + "\"");
            ok = false;
        }
        // The upper bound is the largest value a uint32_t holds. An absent seed stays 0, which
        // asks for one derived from the voice's place.
        return ok && ReadWhole(json, "seed", voice.seed, {0.0, 4294967295.0}, context);
    }
    if (json.contains("seed")) {
        context.At("seed").Error("only noise voices take a \"seed\"");
        ok = false;
    }
    ok &= Require(json, "frequency", "a tone voice", context) &&
          ReadNumber(json, "frequency", voice.frequency_hz, Audible(sample_rate), context);
    ok &= ReadNumber(json, "frequency_end", voice.frequency_end_hz, Audible(sample_rate), context);
    ok &= ReadChoice(json, "sweep", kSweeps, voice.sweep, context);
    return ok;
}

bool ReadVoice(const Json& json, int sample_rate, const ReadContext& context, VoiceRecipe& voice) {
    if (!ExpectObject(json, "a voice", context)) return false;
    bool ok = CheckKnownKeys(json, kVoiceKeys, "a voice", context);
    // With an unknown wave the source keys are skipped: `voice.wave` would still be the default
    // sine, and a noise voice with a misspelt wave would be scolded for its seed.
    bool wave_known = Require(json, "wave", "a voice", context) &&
                      ReadChoice(json, "wave", kWaves, voice.wave, context);
    ok &= wave_known && ReadSourceKeys(json, sample_rate, context, voice);
    const Range seconds{0.0, SoundRecipe::kMaxSeconds};
    ok &= Require(json, "duration", "a voice", context) &&
          ReadNumber(json, "duration", voice.duration_seconds,
                     {0.0, SoundRecipe::kMaxSeconds, true}, context);
    ok &= ReadNumber(json, "offset", voice.offset_seconds, seconds, context);
    ok &= ReadNumber(json, "gain", voice.gain, {0.0, 16.0}, context);
    ok &= ReadNumber(json, "drive", voice.drive, {0.0, 50.0}, context);
    ok &= ReadFilters(json, sample_rate, context, voice.filters);
    ok &= ReadEnvelope(json, context, voice.envelope);
    // Offset and duration can each pass alone and still run too long: 29.5 + 1 ends at 30.5 s,
    // past the 30 s limit. `ok` is tested too, because after an error either value may be just a
    // default.
    double end = static_cast<double>(voice.offset_seconds) + voice.duration_seconds;
    if (ok && end > SoundRecipe::kMaxSeconds) {
        context.Error("the voice ends at " + Number(end) + " s; a sound lasts at most " +
                      Number(SoundRecipe::kMaxSeconds) + " s");
        ok = false;
    }
    return ok;
}

bool ReadVoices(const Json& root, const ReadContext& context, SoundRecipe& recipe) {
    ReadContext at = context.At("voices");
    if (!root.contains("voices")) {
        // Reported at "voices" even when the key is absent, so the message points to where the
        // list belongs.
        at.Error("a sound recipe needs \"voices\": a list of at least one voice");
        return false;
    }
    const Json& list = root["voices"];
    if (!list.is_array() || list.empty()) {
        at.Error("expected a list of at least one voice, found " + Describe(list));
        return false;
    }
    if (!WithinCount(list.size(), SoundRecipe::kMaxVoices, "a sound recipe", "voices", at))
        return false;
    bool ok = true;
    recipe.voices.resize(list.size());
    double seconds = 0.0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Uses the sample rate already read from the root. If that was refused, the default 44100
        // still stands and sets the frequency limits for the remaining checks.
        ok &= ReadVoice(list[i], recipe.sample_rate, at.At(i), recipe.voices[i]);
        seconds += recipe.voices[i].duration_seconds;
    }
    // Limits the work of rendering, not the length of the sound: three voices of 25 s that overlap
    // fit in 30 s but add up to 75, over the limit of 60. Skipped after an error, when the sum may
    // include default durations.
    if (ok && seconds > SoundRecipe::kMaxVoiceSecondsInAll) {
        at.Error("the voices last " + Number(seconds) + " s together; a recipe's voices add up " +
                 "to at most " + Number(SoundRecipe::kMaxVoiceSecondsInAll) + " s");
        return false;
    }
    return ok;
}

}  // namespace

bool ReadSoundRecipe(const Json& root, const ReadContext& context, SoundRecipe& recipe) {
    bool ok = CheckKnownKeys(root, kRootKeys, "a sound recipe", context);
    // Must come before ReadVoices, which takes its frequency and cutoff limits from this rate.
    ok &= ReadWhole(root, "sample_rate", recipe.sample_rate,
                    {SoundRecipe::kMinSampleRate, SoundRecipe::kMaxSampleRate}, context);
    ok &= ReadChoice(root, "sample_format", kSampleFormats, recipe.format, context);
    // 0 is refused in the file because the recipe uses it for "not given": without the key, peak
    // stays 0 and the mix is not scaled to a peak. "length" works the same way.
    ok &= ReadNumber(root, "peak", recipe.peak, {0.0, 1.0, true}, context);
    ok &= ReadNumber(root, "gain", recipe.gain, {0.0, 16.0}, context);
    ok &= ReadNumber(root, "length", recipe.length_seconds, {0.0, SoundRecipe::kMaxSeconds, true},
                     context);
    ok &= ReadVoices(root, context, recipe);
    return ok;
}

}  // namespace engine
