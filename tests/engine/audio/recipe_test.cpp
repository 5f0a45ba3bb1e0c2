// Rendering of sound recipes, measured on the samples: pitch, length, envelope
// shapes, layering, filters, noise colours and levels.

#include <algorithm>

#include "audio_fixture.hpp"

namespace audio_test {
namespace {

using engine::ClipRef;

constexpr int kRate = 44100;

// A recipe file around `voices`; `settings` are extra top-level keys ("\"peak\": 0.5, ").
std::string RecipeJson(const std::string& voices, const std::string& settings = "") {
    // Float samples keep 16-bit rounding out of the measurements. `settings` comes before the
    // voices and needs its own trailing comma.
    return R"({"format": 1, "type": "AudioClip", "sample_format": "float", )" + settings +
           R"("voices": [)" + voices + "]}";
}

std::size_t Frame(double seconds, int rate = kRate) {
    // Rounded to the nearest frame, so a length in seconds compares exactly with a clip's sample
    // count: 0.2 s at 22050 is 4410.
    return static_cast<std::size_t>(std::llround(seconds * rate));
}

float Peak(const ClipRef& clip) {
    // The largest magnitude on either side of zero; a clip without samples gives 0.
    float peak = 0.0f;
    for (float sample : clip->Samples())
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

// RMS of the first difference over RMS: about sqrt(2) for white noise, falling as
// the spectrum tilts towards low frequencies.
double Brightness(const ClipRef& clip) {
    const std::vector<float>& x = clip->Samples();
    // Needs a clip of at least two samples: the difference is one shorter than the clip, and the
    // size is unsigned, so an empty clip would wrap around.
    std::vector<float> difference(x.size() - 1);
    for (std::size_t i = 1; i < x.size(); ++i)
        difference[i - 1] = x[i] - x[i - 1];
    // Neighbouring white samples are independent, so their difference has twice the variance,
    // hence sqrt(2). Dividing by the clip's own level makes the result independent of loudness.
    return Rms(difference, 0, difference.size()) / Rms(x, 0, x.size());
}

class RecipeTest : public AudioTest {};

struct ToneCase {
    std::string wave;
    double hz;
    double seconds;
    int rate;
};

TEST_F(RecipeTest, TonesHaveTheirFrequencyAndLength) {
    const ToneCase cases[] = {
        {"sine", 440, 0.5, 44100},     {"square", 440, 0.5, 44100}, {"saw", 440, 0.5, 44100},
        {"triangle", 440, 0.5, 44100}, {"sine", 1000, 0.2, 22050},  {"square", 55, 1.0, 8000},
    };
    for (const ToneCase& tone : cases) {
        SCOPED_TRACE(tone.wave + " " + std::to_string(tone.hz) + " Hz at " +
                     std::to_string(tone.rate));
        // `std::to_string` writes doubles with six decimals but the rate, an int, without any, as
        // the recipe wants a whole number there.
        ClipRef clip = Recipe(RecipeJson(R"({"wave": ")" + tone.wave + R"(", "frequency": )" +
                                             std::to_string(tone.hz) + R"(, "duration": )" +
                                             std::to_string(tone.seconds) + "}",
                                         R"("sample_rate": )" + std::to_string(tone.rate) + ", "));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->SampleRate(), tone.rate);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->SampleCount(), Frame(tone.seconds, tone.rate));
        EXPECT_NEAR(clip->LengthSeconds(), tone.seconds, 1e-9);
        // A whole number of periods from the start, clear of the end fade.
        std::size_t end = Frame(std::floor(tone.hz * (tone.seconds - 0.01)) / tone.hz, tone.rate);
        // For 440 Hz over 0.5 s, floor(440 * 0.49) = 215 whole periods fit, which end at about
        // 0.4886 s or frame 21549. A part period would skew the measured frequency.
        EXPECT_NEAR(MeasuredHz(clip->Samples(), 0, end, tone.rate), tone.hz, tone.hz * 0.01);
    }
}

TEST_F(RecipeTest, SweepsMoveTheFrequencyFromStartToEnd) {
    struct Case {
        std::string sweep;
        double middle_hz;  // the frequency half way through
    };
    // Half way, an exponential sweep has covered half the ratio, 200 * sqrt(4) = 400, and a linear
    // one half the difference, 200 + 300 = 500. The middle is where the two are easiest to tell
    // apart.
    for (const Case& c : {Case{"exponential", 400.0}, Case{"linear", 500.0}}) {
        SCOPED_TRACE(c.sweep);
        ClipRef clip = Recipe(
            RecipeJson(R"({"wave": "sine", "frequency": 200, "frequency_end": 800, "sweep": ")" +
                       c.sweep + R"(", "duration": 1})"));
        const std::vector<float>& x = clip->Samples();
        // The window's mean frequency is about that at its centre, 0.025 s: 207 Hz for the
        // exponential sweep and 215 for the linear one. The tolerance of 12 covers both.
        EXPECT_NEAR(MeasuredHz(x, 0, Frame(0.05), kRate), 200 * std::pow(800.0 / 200.0, 0.025), 12);
        EXPECT_NEAR(MeasuredHz(x, Frame(0.45), Frame(0.55), kRate), c.middle_hz,
                    c.middle_hz * 0.03);
        // Around 0.96 s the exponential sweep is at about 757 Hz and the linear one at 776, so one
        // band from 755 to 805 serves both.
        EXPECT_NEAR(MeasuredHz(x, Frame(0.93), Frame(0.99), kRate), 780, 25);
    }
}

// A 1 Hz square sits at +1 for its first half second, so its samples are the envelope.
TEST_F(RecipeTest, EnvelopesHaveTheirShapeAtKnownTimes) {
    struct Case {
        std::string name;
        std::string envelope;
        std::vector<std::pair<double, double>> level_at;  // seconds, level
    };
    // The voice lasts 0.45 s, so a release of 0.1 starts at 0.35 and has halved the sustain of 0.5
    // to 0.25 by 0.4. Without a decay the level drops straight from the attack's peak to the
    // sustain. An exponential envelope halves from the end of its attack: after 0.05 s of attack
    // it is at 0.5 by 0.15 and 0.25 by 0.25. The case without an envelope still reads 1 at 0.44,
    // so the closing fade must fit in the last 10 ms.
    const Case cases[] = {
        {"none", "", {{0.01, 1.0}, {0.2, 1.0}, {0.44, 1.0}}},
        {"adsr",
         R"(, "envelope": {"kind": "adsr", "attack": 0.1, "decay": 0.1, "sustain": 0.5,
                           "release": 0.1})",
         {{0.0, 0.0},
          {0.05, 0.5},
          {0.1, 1.0},
          {0.15, 0.75},
          {0.25, 0.5},
          {0.35, 0.5},
          {0.4, 0.25}}},
        {"adsr without decay",
         R"(, "envelope": {"kind": "adsr", "attack": 0.02, "sustain": 0.3})",
         {{0.01, 0.5}, {0.02, 0.3}, {0.3, 0.3}}},
        {"exponential",
         R"(, "envelope": {"kind": "exponential", "half_life": 0.1})",
         {{0.0, 1.0}, {0.1, 0.5}, {0.2, 0.25}, {0.3, 0.125}}},
        {"exponential with attack",
         R"(, "envelope": {"kind": "exponential", "attack": 0.05, "half_life": 0.1})",
         {{0.025, 0.5}, {0.05, 1.0}, {0.15, 0.5}, {0.25, 0.25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRef clip = Recipe(RecipeJson(R"({"wave": "square", "frequency": 1, "duration": 0.45)" +
                                         c.envelope + "}"));
        for (auto [seconds, level] : c.level_at) {
            // Times of 0 are read at frame 1, which changes little: an exponential with a half
            // life of 0.1 s has lost under 0.0002 by then, well inside the tolerance.
            std::size_t frame = std::max<std::size_t>(Frame(seconds), 1);  // frame 0 is the blep
            EXPECT_NEAR(clip->Sample(frame), level, 2e-3) << "at " << seconds << " s";
        }
        // The end always fades, so cutting the voice short never clicks.
        EXPECT_LT(std::fabs(clip->Samples().back()), 0.02f);
    }
}

TEST_F(RecipeTest, LayeredVoicesStartAtTheirOffsetsAndSetTheLength) {
    ClipRef clip = Recipe(RecipeJson(R"(
        {"wave": "sine", "frequency": 300, "duration": 0.2, "gain": 0.5},
        {"wave": "sine", "frequency": 300, "duration": 0.4, "offset": 0.3, "gain": 0.25})"));
    // The second voice ends last, at 0.3 + 0.4 = 0.7 s, and that sets the length.
    EXPECT_EQ(clip->SampleCount(), Frame(0.7));
    const std::vector<float>& x = clip->Samples();
    // A sine's RMS is its amplitude over sqrt(2), about 0.354 here. The windows stay 20 ms inside
    // each voice, away from its edges.
    EXPECT_NEAR(Rms(x, Frame(0.02), Frame(0.18)), 0.5 / std::sqrt(2.0), 0.01);
    // The gap between the voices must be exactly zero, so nothing of the first voice may run past
    // its end.
    EXPECT_EQ(Rms(x, Frame(0.2), Frame(0.3)), 0.0);
    EXPECT_NEAR(Rms(x, Frame(0.32), Frame(0.68)), 0.25 / std::sqrt(2.0), 0.01);

    // Voices on top of each other add up.
    ClipRef doubled = Recipe(RecipeJson(R"(
        {"wave": "sine", "frequency": 300, "duration": 0.2, "gain": 0.3},
        {"wave": "sine", "frequency": 300, "duration": 0.2, "gain": 0.3})"));
    // Both sines start together and have the same frequency, so their peaks coincide: 0.3 + 0.3.
    EXPECT_NEAR(Peak(doubled), 0.6, 1e-3);
}

TEST_F(RecipeTest, AnExplicitLengthCutsOrPadsTheMix) {
    const std::string voice = R"({"wave": "sine", "frequency": 300, "duration": 0.4})";
    ClipRef cut = Recipe(RecipeJson(voice, R"("length": 0.25, )"));
    ClipRef padded = Recipe(RecipeJson(voice, R"("length": 1.0, )"));
    EXPECT_EQ(cut->SampleCount(), Frame(0.25));
    // A full-scale sine has an RMS of about 0.707. A level above 0.5 up to the very end shows that
    // the mix was cut, not that the voice was shortened.
    EXPECT_GT(Rms(cut->Samples(), Frame(0.2), Frame(0.25)), 0.5);  // cut mid-voice
    EXPECT_EQ(padded->SampleCount(), Frame(1.0));
    EXPECT_EQ(Rms(padded->Samples(), Frame(0.4), Frame(1.0)), 0.0);
}

// One filter measured with one steady tone. `tolerance` is absolute, so it is small where the
// expected gain is small.
struct FilterCase {
    std::string filter;
    double hz;
    double gain;  // output level over input level, steady state
    double tolerance;
};

TEST_F(RecipeTest, FiltersPassAndStopFrequenciesByKind) {
    // At the cutoff, a single stage without a given resonance passes 0.7071, and two stages
    // multiply to 0.7071 * 0.7071 = 0.5. A lowpass with resonance 4 gives a gain of 4 there, while
    // the bandpass stays at 1 in its centre whatever its resonance of 2 does to the sides. Far
    // from the cutoff the gain drops steeply: two stages at four times the cutoff leave about 1 /
    // (1 + 4^4) = 0.0039.
    const FilterCase cases[] = {
        {R"({"kind": "lowpass", "cutoff": 1000})", 100, 1.0, 0.01},
        {R"({"kind": "lowpass", "cutoff": 1000})", 1000, 0.7071, 0.01},
        {R"({"kind": "lowpass", "cutoff": 1000})", 8000, 0.012, 0.006},
        {R"({"kind": "lowpass", "cutoff": 1000, "resonance": 4})", 1000, 4.0, 0.05},
        {R"({"kind": "lowpass", "cutoff": 1000, "stages": 2})", 1000, 0.5, 0.01},
        {R"({"kind": "lowpass", "cutoff": 1000, "stages": 2})", 4000, 0.0036, 0.002},
        {R"({"kind": "highpass", "cutoff": 1000})", 100, 0.01, 0.005},
        {R"({"kind": "highpass", "cutoff": 1000})", 1000, 0.7071, 0.01},
        {R"({"kind": "highpass", "cutoff": 1000})", 8000, 1.0, 0.01},
        {R"({"kind": "bandpass", "cutoff": 1000, "resonance": 2})", 1000, 1.0, 0.01},
        {R"({"kind": "bandpass", "cutoff": 1000, "resonance": 2})", 100, 0.05, 0.01},
        {R"({"kind": "bandpass", "cutoff": 1000, "resonance": 2})", 8000, 0.063, 0.015},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter + " at " + std::to_string(c.hz) + " Hz");
        // The gain of 0.2 leaves headroom: the resonant case raises it fourfold to 0.8, still
        // below the level where samples clip. The object is left open so that the dry clip can
        // close it and the wet one can add its filter first.
        const std::string tone = R"({"wave": "sine", "gain": 0.2, "duration": 0.5, "frequency": )" +
                                 std::to_string(c.hz);
        ClipRef dry = Recipe(RecipeJson(tone + "}"));
        ClipRef wet = Recipe(RecipeJson(tone + R"(, "filters": [)" + c.filter + "]}"));
        // Past the filter's settling, clear of the end fade.
        double ratio = Rms(wet->Samples(), Frame(0.1), Frame(0.45)) /
                       Rms(dry->Samples(), Frame(0.1), Frame(0.45));
        // Dividing by the dry level cancels the tone's own gain, so what remains is the filter's.
        EXPECT_NEAR(ratio, c.gain, c.tolerance);
    }
}

TEST_F(RecipeTest, ASweptCutoffMovesOverTheVoice) {
    ClipRef clip = Recipe(RecipeJson(R"({"wave": "sine", "frequency": 2000, "duration": 1,
        "filters": [{"kind": "lowpass", "cutoff": 15000, "cutoff_end": 200}]})"));
    const std::vector<float>& x = clip->Samples();
    // The RMS of an unfiltered full-scale sine, so the ratios below are the filter's gain.
    double level = 1.0 / std::sqrt(2.0);
    EXPECT_GT(Rms(x, Frame(0.05), Frame(0.15)) / level, 0.95);  // cutoff far above the tone
    // This also tells the shape of the sweep: moving linearly, the cutoff would still be at 15000
    // - 0.9 * 14800 = 1680 Hz, too near the tone to push it below 0.05.
    EXPECT_LT(Rms(x, Frame(0.85), Frame(0.95)) / level, 0.05);  // cutoff far below it
}

TEST_F(RecipeTest, NoiseColoursTiltTowardsLowFrequencies) {
    // All three colours share duration and seed, so the colour is what differs between the clips.
    auto noise = [&](const std::string& colour) {
        return Recipe(RecipeJson(R"({"wave": ")" + colour + R"(", "duration": 1, "seed": 9})"));
    };
    ClipRef white = noise("white");
    ClipRef pink = noise("pink");
    ClipRef brown = noise("brown");
    EXPECT_NEAR(Brightness(white), std::sqrt(2.0), 0.05);
    // The factors keep the order clear of chance: pink has to stay under two thirds of white's
    // brightness, and brown under half of pink's.
    EXPECT_LT(Brightness(pink) * 1.5, Brightness(white));
    EXPECT_LT(Brightness(brown) * 2.0, Brightness(pink));
    for (const ClipRef& clip : {white, pink, brown}) {
        // Brightness ignores loudness, so a nearly silent clip could pass the checks above; this
        // rules that out.
        EXPECT_GT(Rms(clip->Samples(), 0, clip->SampleCount()), 0.05);
        EXPECT_LE(Peak(clip), 1.0f);
    }
}

TEST_F(RecipeTest, NoiseIsTheSameForTheSameSeedAndDiffersOtherwise) {
    // `seed` is a piece of JSON with its leading comma, or empty to leave the key out.
    auto white = [&](const std::string& seed) {
        return Recipe(RecipeJson(R"({"wave": "white", "duration": 0.1)" + seed + "}"));
    };
    // Whole sample vectors are compared, so equal seeds must agree in every sample, not just sound
    // alike.
    EXPECT_EQ(white(R"(, "seed": 4)")->Samples(), white(R"(, "seed": 4)")->Samples());
    EXPECT_NE(white(R"(, "seed": 4)")->Samples(), white(R"(, "seed": 5)")->Samples());
    // A voice without a seed is not random from load to load: the same recipe gives the same
    // samples.
    EXPECT_EQ(white("")->Samples(), white("")->Samples());
    // Unseeded voices of one recipe differ from each other: two of them do not sum to 2x one.
    ClipRef two = Recipe(
        RecipeJson(R"({"wave": "white", "duration": 0.1}, {"wave": "white", "duration": 0.1})"));
    double one_rms = Rms(white("")->Samples(), 0, Frame(0.09));
    EXPECT_LT(Rms(two->Samples(), 0, Frame(0.09)), 1.7 * one_rms);
}

TEST_F(RecipeTest, PeakNormalisesThenGainScalesThenSamplesClip) {
    struct Case {
        std::string settings;
        float voice_gain;
        float peak;
    };
    // The third row fixes the order. Normalising 3.0 to 0.5 and then halving gives 0.25; halving
    // first and normalising last would give 0.5. The second row shows that normalising also raises
    // a quiet mix, from 0.1 to 0.5.
    const Case cases[] = {
        {"", 0.4f, 0.4f},
        {R"("peak": 0.5, )", 0.1f, 0.5f},
        {R"("peak": 0.5, "gain": 0.5, )", 3.0f, 0.25f},
        {R"("gain": 2, )", 0.75f, 1.0f},  // 1.5 clipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ClipRef clip = Recipe(RecipeJson(R"({"wave": "sine", "frequency": 250, "duration": 0.2,
            "gain": )" + std::to_string(c.voice_gain) +
                                             "}",
                                         c.settings));
        // Samples need not hit the crest of the sine, but at 250 Hz a period has about 176 of
        // them, so the nearest one misses the peak by under 0.02 percent.
        EXPECT_NEAR(Peak(clip), c.peak, 1e-3);
    }
}

TEST_F(RecipeTest, DriveSaturatesTowardsASquare) {
    const std::string tone = R"({"wave": "sine", "frequency": 200, "duration": 0.3)";
    ClipRef clean = Recipe(RecipeJson(tone + "}"));
    ClipRef driven = Recipe(RecipeJson(tone + R"(, "drive": 6})"));
    EXPECT_NEAR(Peak(driven), 1.0f, 1e-3);
    // RMS over peak describes the shape regardless of level: about 0.707 for a sine and 1 for a
    // square. The window stops 10 ms before the end to leave out the fade.
    double clean_fill = Rms(clean->Samples(), 0, Frame(0.29)) / Peak(clean);
    double driven_fill = Rms(driven->Samples(), 0, Frame(0.29)) / Peak(driven);
    EXPECT_NEAR(clean_fill, 1.0 / std::sqrt(2.0), 0.01);
    EXPECT_GT(driven_fill, 0.9);
}

TEST_F(RecipeTest, SampleFormatSetsThePrecisionOfTheSamples) {
    const std::string voices = R"({"wave": "sine", "frequency": 333, "duration": 0.05})";
    // Written out in full because the helper sets the sample format; without that key a recipe
    // gives 16-bit samples.
    ClipRef pcm = Recipe(R"({"format": 1, "type": "AudioClip", "voices": [)" + voices + "]}");
    ClipRef real = Recipe(RecipeJson(voices));
    EXPECT_EQ(pcm->Format(), engine::SampleFormat::Pcm16);
    EXPECT_EQ(real->Format(), engine::SampleFormat::Float32);
    auto on_pcm16_grid = [](float sample) {
        // Multiplying a float by a power of two adds no rounding, so a sample that came from a
        // 16-bit value gives exactly a whole number.
        float scaled = sample * 32768.0f;
        return scaled == std::round(scaled);
    };
    EXPECT_TRUE(std::all_of(pcm->Samples().begin(), pcm->Samples().end(), on_pcm16_grid));
    // One sample off the grid is enough here; some of a float sine's samples may land on it by
    // chance.
    EXPECT_FALSE(std::all_of(real->Samples().begin(), real->Samples().end(), on_pcm16_grid));
}

TEST_F(RecipeTest, ARecipeFileIsLoadedOnceAndShared) {
    Write("sounds/click.json", RecipeJson(R"({"wave": "white", "duration": 0.01})"));
    engine::Problems problems;
    ClipRef first = Load("sounds/click.json", problems);
    // Compares the pointers, not the samples: the second load must return the very same clip.
    EXPECT_EQ(first, Load("sounds/click.json", problems));
    EXPECT_EQ(engine::AssetSource(first.get()), "sounds/click.json");
    // Both loads report into the same list, so this covers the repeated one too.
    EXPECT_TRUE(problems.Empty());
}

}  // namespace
}  // namespace audio_test
