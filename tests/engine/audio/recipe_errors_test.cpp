// Malformed sound recipes: each is rejected with problems at the JSON pointer of
// what is wrong, saying what was expected.

#include "audio_fixture.hpp"

namespace audio_test {
namespace {

using testing::ElementsAreArray;

// The header ends in a comma, so `body` must hold at least one key and must not end in a comma
// itself.
std::string File(const std::string& body) {
    return R"({"format": 1, "type": "AudioClip", )" + body + "}";
}

// One voice with `fields` in a recipe at `settings`.
std::string OneVoice(const std::string& fields, const std::string& settings = "") {
    // `settings` goes in front of the voices and has to bring its own trailing comma; left empty,
    // it adds nothing.
    return File(settings + R"("voices": [{)" + fields + "}]");
}

// A complete, valid tone without braces. Cases append fields to it with a leading comma, so the
// appended part is the one thing wrong with the voice.
const std::string kTone = R"("wave": "sine", "frequency": 440, "duration": 0.1)";

// One faulty recipe and the full list of problems it must give, in the order they are reported.
struct BadRecipe {
    std::string name;
    std::string json;
    std::vector<std::string> problems;  // "pointer: message"
};

class RecipeErrors : public AudioTest {};

// A fault in a value is reported at the value's own pointer, but a missing key has no place in the
// file, so it is reported at the object that lacks it: a bad wave gives /voices/0/wave, no wave
// gives /voices/0.
TEST_F(RecipeErrors, EachMistakeIsReportedWhereItIs) {
    // Some limits depend on other values. At a sample rate of 22050 the frequency must stay below
    // 11025, so 11025 itself fails; with no rate given the bound is 22050, half of 44100. A voice
    // of 10 s at offset 25 is within its own duration limit but ends at 35 s, past the 30 s a
    // sound may last. One slip can also give two problems: "durration" is reported as an unknown
    // key, then the voice as lacking "duration".
    const BadRecipe cases[] = {
        {"no voices",
         File(R"("gain": 1)"),
         {"/voices: a sound recipe needs \"voices\": a list of at least one voice"}},
        {"empty voices",
         File(R"("voices": [])"),
         {"/voices: expected a list of at least one voice, found a list of 0"}},
        {"voice not an object",
         File(R"("voices": [3])"),
         {"/voices/0: expected a voice (an object), found 3"}},
        {"unknown key",
         OneVoice(kTone, R"("sampel_rate": 44100, )"),
         {"/sampel_rate: a sound recipe has no \"sampel_rate\" (did you mean \"sample_rate\"?)"}},
        {"sample rate too low",
         OneVoice(kTone, R"("sample_rate": 4000, )"),
         {"/sample_rate: expected a whole number from 8000 to 96000, found 4000"}},
        {"sample rate not whole",
         OneVoice(kTone, R"("sample_rate": 44100.5, )"),
         {"/sample_rate: expected a whole number from 8000 to 96000, found 44100.5"}},
        {"unknown sample format",
         OneVoice(kTone, R"("sample_format": "pcm24", )"),
         {"/sample_format: expected one of \"pcm16\", \"float\", found \"pcm24\""}},
        {"peak of zero",
         OneVoice(kTone, R"("peak": 0, )"),
         {"/peak: expected a number above 0 and up to 1, found 0"}},
        {"voice without wave",
         OneVoice(R"("duration": 0.1)"),
         {"/voices/0: a voice needs \"wave\""}},
        {"unknown wave",
         OneVoice(R"("wave": "sin", "frequency": 440, "duration": 0.1)"),
         {"/voices/0/wave: expected one of \"sine\", \"square\", \"saw\", \"triangle\", \"white\", "
          "\"pink\", \"brown\", found \"sin\" (did you mean \"sine\"?)"}},
        {"tone without frequency",
         OneVoice(R"("wave": "saw", "duration": 0.1)"),
         {"/voices/0: a tone voice needs \"frequency\""}},
        {"frequency at or past half the rate",
         OneVoice(R"("wave": "sine", "frequency": 11025, "duration": 0.1)",
                  R"("sample_rate": 22050, )"),
         {"/voices/0/frequency: expected a number above 0 and below 11025, found 11025"}},
        {"sweep end out of range",
         OneVoice(R"("wave": "sine", "frequency": 100, "frequency_end": -5, "duration": 0.1)"),
         {"/voices/0/frequency_end: expected a number above 0 and below 22050, found -5"}},
        {"noise with a frequency",
         OneVoice(R"("wave": "pink", "frequency": 100, "sweep": "linear", "duration": 0.1)"),
         {"/voices/0/frequency: a noise voice has no \"frequency\"",
          "/voices/0/sweep: a noise voice has no \"sweep\""}},
        {"tone with a seed",
         OneVoice(kTone + R"(, "seed": 3)"),
         {"/voices/0/seed: only noise voices take a \"seed\""}},
        {"negative seed",
         OneVoice(R"("wave": "white", "duration": 0.1, "seed": -1)"),
         {"/voices/0/seed: expected a whole number from 0 to 4294967295, found -1"}},
        {"zero duration",
         OneVoice(R"("wave": "sine", "frequency": 440, "duration": 0)"),
         {"/voices/0/duration: expected a number above 0 and up to 30, found 0"}},
        {"duration as text",
         OneVoice(R"("wave": "sine", "frequency": 440, "duration": "long")"),
         {"/voices/0/duration: expected a number above 0 and up to 30, found \"long\""}},
        {"misspelt duration",
         OneVoice(R"("wave": "sine", "frequency": 440, "durration": 0.1)"),
         {"/voices/0/durration: a voice has no \"durration\" (did you mean \"duration\"?)",
          "/voices/0: a voice needs \"duration\""}},
        {"voice past the longest sound",
         OneVoice(R"("wave": "sine", "frequency": 440, "duration": 10, "offset": 25)"),
         {"/voices/0: the voice ends at 35 s; a sound lasts at most 30 s"}},
        {"negative gain",
         OneVoice(kTone + R"(, "gain": -1)"),
         {"/voices/0/gain: expected a number from 0 to 16, found -1"}},
        {"envelope without kind",
         OneVoice(kTone + R"(, "envelope": {"attack": 0.1})"),
         {"/voices/0/envelope: an envelope needs \"kind\""}},
        {"envelope not an object",
         OneVoice(kTone + R"(, "envelope": "adsr")"),
         {"/voices/0/envelope: expected an envelope (an object), found \"adsr\""}},
        {"unknown envelope kind",
         OneVoice(kTone + R"(, "envelope": {"kind": "ar"})"),
         {"/voices/0/envelope/kind: expected one of \"adsr\", \"exponential\", found \"ar\""}},
        {"ADSR with a half life",
         OneVoice(kTone + R"(, "envelope": {"kind": "adsr", "half_life": 0.1})"),
         {"/voices/0/envelope/half_life: an ADSR envelope has no \"half_life\""}},
        {"exponential without half life",
         OneVoice(kTone + R"(, "envelope": {"kind": "exponential", "decay": 0.1})"),
         {"/voices/0/envelope/decay: an exponential envelope has no \"decay\"",
          "/voices/0/envelope: an exponential envelope needs \"half_life\""}},
        {"sustain above one",
         OneVoice(kTone + R"(, "envelope": {"kind": "adsr", "sustain": 1.5})"),
         {"/voices/0/envelope/sustain: expected a number from 0 to 1, found 1.5"}},
        {"filters not a list",
         OneVoice(kTone + R"(, "filters": {"kind": "lowpass"})"),
         {"/voices/0/filters: expected a list of filters, found an object"}},
        {"unknown filter kind",
         OneVoice(kTone + R"(, "filters": [{"kind": "notch", "cutoff": 100}])"),
         {"/voices/0/filters/0/kind: expected one of \"lowpass\", \"highpass\", \"bandpass\", "
          "found \"notch\""}},
        {"filter without cutoff",
         OneVoice(kTone + R"(, "filters": [{"kind": "lowpass"}])"),
         {"/voices/0/filters/0: a filter needs \"cutoff\""}},
        {"second filter wrong",
         OneVoice(kTone + R"(, "filters": [{"kind": "lowpass", "cutoff": 100},
                                           {"kind": "highpass", "cutoff": 50, "stages": 5}])"),
         {"/voices/0/filters/1/stages: expected a whole number from 1 to 4, found 5"}},
        {"resonance of zero",
         OneVoice(kTone + R"(, "filters": [{"kind": "bandpass", "cutoff": 100, "resonance": 0}])"),
         {"/voices/0/filters/0/resonance: expected a number from 0.1 to 30, found 0"}},
        {"second voice wrong",
         File(R"("voices": [{)" + kTone + R"(}, {"wave": "white", "duration": -1}])"),
         {"/voices/1/duration: expected a number above 0 and up to 30, found -1"}},
    };
    for (const BadRecipe& c : cases) {
        SCOPED_TRACE(c.name);
        // The match is exact in text, number and order, so a follow-on problem that a mistake
        // should not cause fails the case just as a missing one does.
        EXPECT_THAT(RecipeProblems(c.json), ElementsAreArray(c.problems));
    }
}

using testing_support::Repeated;

// These recipes are built from parts that are valid alone; it is their number or their total
// length that goes over a limit.
TEST_F(RecipeErrors, RecipesPastTheirLimitsAreRefusedBeforeAnythingRenders) {
    // Four stages is the highest count a filter may have, so this is a valid filter at its most
    // expensive.
    const std::string filter = R"({"kind": "lowpass", "cutoff": 100, "stages": 4})";
    // One voice with 1000 filters. Repeated 64 times it keeps within the voice limit while asking
    // for 64000 filters in all.
    const std::string thousand_filters =
        "{" + kTone + R"(, "filters": [)" + Repeated(filter, 1000) + "]}";
    // 25 s is under the 30 s limit for one voice, so three of them fail for their sum of 75 s
    // alone. Noise needs no frequency, which keeps the voice short.
    const std::string long_voice = R"({"wave": "white", "duration": 25})";
    // The first two cases go one past their limit, 65 voices against 64 and 9 filters against 8,
    // so an off-by-one in either check shows up. In the third the voice count is allowed and each
    // voice is reported on its own.
    const BadRecipe cases[] = {
        {"65 voices",
         File(R"("voices": [)" + Repeated("{" + kTone + "}", 65) + "]"),
         {"/voices: a sound recipe has at most 64 voices, found 65"}},
        {"9 filters on a voice",
         OneVoice(kTone + R"(, "filters": [)" + Repeated(filter, 9) + "]"),
         {"/voices/0/filters: a voice has at most 8 filters, found 9"}},
        {"64 voices of 1000 filters", File(R"("voices": [)" + Repeated(thousand_filters, 64) + "]"),
         [] {
             // Builds the 64 expected lines, /voices/0/filters to /voices/63/filters, in voice
             // order. Checking must go on after the first bad voice.
             std::vector<std::string> lines;
             for (int i = 0; i < 64; ++i)
                 lines.push_back("/voices/" + std::to_string(i) +
                                 "/filters: a voice has at most 8 filters, found 1000");
             return lines;
         }()},
        {"voices of 75 s in all",
         File(R"("voices": [)" + Repeated(long_voice, 3) + "]"),
         {"/voices: the voices last 75 s together; a recipe's voices add up to at most 60 s"}},
    };
    for (const BadRecipe& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused recipe must give its limit's problem and nothing else, so breaking one limit
        // may not bring up complaints about the others.
        EXPECT_THAT(RecipeProblems(c.json), ElementsAreArray(c.problems));
    }
    // Up to the limits a recipe is accepted.
    Write("sounds/full.json", File(R"("voices": [)" + Repeated(long_voice, 2) + ", {" + kTone +
                                   R"(, "filters": [)" + Repeated(filter, 8) + "]}]"));
    // The accepted recipe lasts 25 + 25 + 0.1 = 50.1 s against a limit of 60 s, and its third
    // voice has exactly the 8 filters allowed. This catches a limit that refuses its own boundary
    // value.
    engine::Problems problems;
    EXPECT_NE(Load("sounds/full.json", problems), nullptr);
    // The message is evaluated when the check fails, and then there is at least one problem;
    // calling `front` on the empty list of a passing run would be undefined.
    EXPECT_TRUE(problems.Empty()) << problems.Formatted().front();
}

// The other tests look at pointers and messages; this one checks that a problem also leads back to
// the place in the file. The line breaks in the text matter, as they put the bad frequency on the
// third line.
TEST_F(RecipeErrors, ProblemsNameTheFileAndTheLine) {
    Write("sounds/bad.json",
          "{\"format\": 1, \"type\": \"AudioClip\",\n"
          " \"voices\": [\n"
          "  {\"wave\": \"sine\", \"frequency\": -3, \"duration\": 0.1}]}");
    engine::Problems problems;
    // A recipe with a problem gives no clip at all, not a partly built one.
    EXPECT_EQ(Load("sounds/bad.json", problems), nullptr);
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(problems.List().size(), 1u);
    const engine::Problem& problem = problems.List()[0];
    // The problem carries the library's display name for the file, so the expected value is asked
    // from the library and not spelt out.
    EXPECT_EQ(problem.file, content_->DisplayName("sounds/bad.json"));
    EXPECT_EQ(problem.line, 3);
    // The column is checked just for being set, so the test does not depend on which character of
    // the value is pointed at.
    EXPECT_GT(problem.column, 0);
}

}  // namespace
}  // namespace audio_test
