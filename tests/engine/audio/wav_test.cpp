// WAV files: integer PCM of 8 and 16 bits, mono and stereo; every malformed file
// is refused with one problem saying what is wrong and where.

#include "engine/audio/wav_reader.hpp"

#include <optional>

#include "audio_fixture.hpp"

namespace audio_test {
namespace {

using engine::SampleFormat;

// Low byte first, whatever the byte order of the machine: 0x1234 becomes 34 12. The string is
// built from two chars, so a zero byte is kept and does not end it.
std::string Le16(uint16_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}
// The low half goes first, then the high half: 1000 (0x000003E8) becomes E8 03 00 00.
std::string Le32(uint32_t v) {
    return Le16(static_cast<uint16_t>(v & 0xffff)) + Le16(static_cast<uint16_t>(v >> 16));
}

// A chunk, padded to an even size; `declared` overrides the size it states.
std::string Chunk(const std::string& id, const std::string& body,
                  std::optional<uint32_t> declared = std::nullopt) {
    // The stated size leaves out both the 8-byte header and the pad byte: "LIST" with "odd" states
    // 3 but takes 8 + 4 = 12 bytes. `declared` changes only the number written, not the body,
    // which is how a chunk can claim more than it holds.
    std::string chunk = id + Le32(declared.value_or(static_cast<uint32_t>(body.size()))) + body;
    if (body.size() % 2 == 1) chunk += '\0';
    return chunk;
}

// The defaults describe a valid file, 16-bit mono PCM at 22050 Hz, so a case names only the fields
// it changes. Designated initializers must follow the order of declaration here.
struct Fmt {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    // Left empty, the frame size is worked out from channels and bits; a value here overrides it
    // to make a header that contradicts itself.
    std::optional<uint16_t> block_align = std::nullopt;
    std::optional<uint16_t> sub_format =
        std::nullopt;  // WAVE_FORMAT_EXTENSIBLE with this format in its GUID
};

std::string FmtChunk(const Fmt& f) {
    // Bytes per frame: 2 channels of 16 bits take 2 * 16 / 8 = 4.
    uint16_t align = f.block_align.value_or(static_cast<uint16_t>(f.channels * f.bits / 8));
    // This part is 16 bytes, so the plain chunk takes 24 with its header. Placed right after the
    // 12-byte RIFF header, it puts the next chunk at byte 36, the offset many expected messages
    // name.
    std::string body = Le16(f.sub_format ? 0xFFFE : f.format) + Le16(f.channels) + Le32(f.rate) +
                       Le32(f.rate * align) + Le16(align) + Le16(f.bits);
    if (f.sub_format) {
        // 22 is the number of bytes that follow the count: 2 + 4 + 2 here and 14 on the next line.
        body += Le16(22) + Le16(f.bits) + Le32(f.channels == 2 ? 3 : 4) + Le16(*f.sub_format);
        // The length has to be given because the literal starts with a zero byte; without it the
        // string would come out empty.
        body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return Chunk("fmt ", body);
}

std::string Riff(const std::string& chunks, const std::string& form = "WAVE") {
    // The RIFF size counts the 4-byte form and the chunks, but not the 8 bytes before the form.
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

// The cast keeps the two's complement bits, so -32768 is written as 00 80.
std::string Pcm16(std::initializer_list<int16_t> samples) {
    std::string bytes;
    for (int16_t s : samples)
        bytes += Le16(static_cast<uint16_t>(s));
    return bytes;
}

// 8-bit samples are unsigned with silence at 128, unlike the signed 16-bit ones.
std::string Pcm8(std::initializer_list<uint8_t> samples) {
    return std::string(samples.begin(), samples.end());
}

// The data is not checked against the format, so a case can pair a header with samples that do not
// fit it.
std::string Wav(const Fmt& fmt, const std::string& data) {
    return Riff(FmtChunk(fmt) + Chunk("data", data));
}

// Parses from a buffer of exactly the file's size, so a read past it is caught.
std::shared_ptr<engine::AudioClip> Parse(const std::string& bytes, engine::Problems& problems) {
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    return engine::ParseWav(exact, "sounds/test.wav", problems);
}

struct GoodWav {
    std::string name;
    std::string bytes;
    int channels;
    SampleFormat format;
    // Expected values in file order, with the channels interleaved. 16-bit samples are divided by
    // 32768; 8-bit ones are (v - 128) / 128, so 192 gives 0.5 and 255 gives 127/128. The lowest
    // value reaches -1 exactly, the highest stays just under 1.
    std::vector<float> samples;
};

TEST(Wav, ReadsPcmOfBothSizesInMonoAndStereo) {
    const std::string list = Chunk("LIST", "odd");  // 3 bytes: padded to 4
    // The later rows vary the layout rather than the samples: an unknown chunk is skipped along
    // with its pad byte, data may come before fmt, and a single byte left at the end is ignored.
    const GoodWav cases[] = {
        {"16-bit mono",
         Wav({}, Pcm16({0, 16384, -32768, 32767})),
         1,
         SampleFormat::Pcm16,
         {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}},
        {"16-bit stereo",
         Wav({.channels = 2}, Pcm16({1000, -1000, 2000, -2000})),
         2,
         SampleFormat::Pcm16,
         {1000 / 32768.0f, -1000 / 32768.0f, 2000 / 32768.0f, -2000 / 32768.0f}},
        {"8-bit mono",
         Wav({.bits = 8}, Pcm8({128, 255, 0, 192})),
         1,
         SampleFormat::Pcm8,
         {0.0f, 127 / 128.0f, -1.0f, 0.5f}},
        {"8-bit stereo",
         Wav({.channels = 2, .bits = 8}, Pcm8({0, 255, 128, 64})),
         2,
         SampleFormat::Pcm8,
         {-1.0f, 127 / 128.0f, 0.0f, -0.5f}},
        {"odd-sized chunk before the data",
         Riff(FmtChunk({}) + list + Chunk("data", Pcm16({7, -7}))),
         1,
         SampleFormat::Pcm16,
         {7 / 32768.0f, -7 / 32768.0f}},
        {"data before fmt",
         Riff(Chunk("data", Pcm16({-5})) + FmtChunk({})),
         1,
         SampleFormat::Pcm16,
         {-5 / 32768.0f}},
        {"extensible header naming PCM",
         Wav({.sub_format = 1}, Pcm16({300})),
         1,
         SampleFormat::Pcm16,
         {300 / 32768.0f}},
        {"odd data with its pad byte",
         Wav({.bits = 8}, Pcm8({128, 0, 255})),
         1,
         SampleFormat::Pcm8,
         {0.0f, -1.0f, 127 / 128.0f}},
        {"a stray byte after the last chunk",
         Wav({}, Pcm16({1})) + "x",
         1,
         SampleFormat::Pcm16,
         {1 / 32768.0f}},
    };
    for (const GoodWav& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Problems problems;
        auto clip = Parse(c.bytes, problems);
        ASSERT_NE(clip, nullptr) << testing::PrintToString(problems.Formatted());
        // The tolerated oddities, such as the stray byte, must not leave a problem behind either.
        EXPECT_TRUE(problems.Empty());
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->SampleRate(), 22050);
        EXPECT_EQ(clip->Format(), c.format);
        // Exact comparison of floats works here because the divisors are powers of two, so the
        // quotients carry no rounding.
        EXPECT_EQ(clip->Samples(), c.samples);
        // SampleCount counts frames, not single values: four stereo samples make 2, and the length
        // follows from that as 2 / 22050 s.
        EXPECT_EQ(clip->SampleCount(), c.samples.size() / c.channels);
        EXPECT_DOUBLE_EQ(clip->LengthSeconds(), clip->SampleCount() / 22050.0);
    }
}

struct BadWav {
    std::string name;
    std::string bytes;
    // The whole message, compared character by character, so any change of wording in the reader
    // has to be made here too.
    std::string problem;
};

TEST(Wav, MalformedFilesAreRefusedWithWhatIsWrong) {
    const std::string data = Chunk("data", Pcm16({1, 2}));
    const std::string fmt = FmtChunk({});
    // Most rows break one thing and keep the rest consistent, so the message can only be about
    // that: six channels come with one full 12-byte frame, and 24-bit mono with exactly 3 bytes.
    // 4000000000 is too large for a signed 32-bit integer, so a reader that narrows the size would
    // fail that row. The header cut short has fewer than the 8 bytes a chunk header needs, so it
    // counts as no chunk at all and the file is reported as having no fmt.
    const BadWav cases[] = {
        {"empty", "",
         "truncated header: a WAV file starts with a 12-byte RIFF header, found 0 bytes"},
        {"truncated header", std::string("RIFF\x04\0\0", 7),
         "truncated header: a WAV file starts with a 12-byte RIFF header, found 7 bytes"},
        {"wrong magic", "RIFX" + Le32(4) + "WAVE" + fmt + data,
         "not a WAV file: expected \"RIFF\" at byte 0, found \"RIFX\""},
        {"binary magic", std::string("\x00\x01\x02\x03", 4) + Le32(4) + "WAVE",
         "not a WAV file: expected \"RIFF\" at byte 0, found 0x00 0x01 0x02 0x03"},
        {"not a wave form", Riff(fmt + data, "AVI "),
         "not a WAV file: expected \"WAVE\" at byte 8, found \"AVI \""},
        {"data chunk longer than the file", Riff(fmt + Chunk("data", Pcm16({1, 2, 3, 4}), 1000)),
         "the \"data\" chunk at byte 36 declares 1000 bytes but only 8 follow"},
        {"fmt chunk longer than the file", Riff(Chunk("fmt ", "abcd", 4000000000u)),
         "the \"fmt \" chunk at byte 12 declares 4000000000 bytes but only 4 follow"},
        {"chunk header cut short", Riff("fmt \x10"),
         "no \"fmt \" chunk: the file does not say how its samples are stored"},
        {"zero channels", Wav({.channels = 0, .block_align = 0}, Pcm16({1})),
         "the \"fmt \" chunk at byte 12 declares 0 channels; expected 1 (mono) or 2 (stereo)"},
        {"six channels", Wav({.channels = 6}, Pcm16({1, 2, 3, 4, 5, 6})),
         "the \"fmt \" chunk at byte 12 declares 6 channels; expected 1 (mono) or 2 (stereo)"},
        {"float samples", Wav({.format = 3, .bits = 32}, Pcm16({0, 0})),
         "unsupported sample format 3 (IEEE float) in the \"fmt \" chunk at byte 12; expected 1 "
         "(integer PCM)"},
        {"extensible float", Wav({.bits = 32, .sub_format = 3}, Pcm16({0, 0})),
         "unsupported sample format 3 (IEEE float) in the \"fmt \" chunk at byte 12; expected 1 "
         "(integer PCM)"},
        {"unknown format", Wav({.format = 0x1234}, Pcm16({0})),
         "unsupported sample format 4660 in the \"fmt \" chunk at byte 12; expected 1 (integer "
         "PCM)"},
        {"24-bit samples", Wav({.bits = 24}, "\1\2\3"),
         "unsupported 24 bits per sample in the \"fmt \" chunk at byte 12; expected 8 or 16"},
        {"zero sample rate", Wav({.rate = 0}, Pcm16({1})),
         "the \"fmt \" chunk at byte 12 declares a sample rate of 0 Hz; expected 1000 to 384000"},
        {"wrong frame size", Wav({.channels = 2, .block_align = 3}, Pcm16({1, 2})),
         "the \"fmt \" chunk at byte 12 declares frames of 3 bytes, but 2 channels of 16 bits "
         "take 4"},
        {"short fmt chunk", Riff(Chunk("fmt ", std::string(14, '\1')) + data),
         "the \"fmt \" chunk at byte 12 is 14 bytes; expected at least 16"},
        {"no fmt chunk", Riff(data),
         "no \"fmt \" chunk: the file does not say how its samples are stored"},
        {"no data chunk", Riff(fmt + Chunk("LIST", "info")),
         "no \"data\" chunk: the file holds no samples"},
        {"empty data", Riff(fmt + Chunk("data", "")),
         "the \"data\" chunk at byte 36 holds no samples"},
        {"partial frame", Wav({.channels = 2}, "\1\2\3"),
         "the \"data\" chunk at byte 36 holds 3 bytes, not a whole number of 4-byte frames"},
    };
    for (const BadWav& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Problems problems;
        EXPECT_EQ(Parse(c.bytes, problems), nullptr);
        // One fault gives one problem, even where a later check would fail as well. The ASSERT
        // also guards the indexing below.
        ASSERT_EQ(problems.List().size(), 1u);
        EXPECT_EQ(problems.List()[0].file, "sounds/test.wav");
        EXPECT_EQ(problems.List()[0].message, c.problem);
    }
}

// Cutting a valid file anywhere before its end leaves a file that is refused
// cleanly (under the sanitizers this also proves nothing is read past the end).
TEST(Wav, EveryTruncationIsRefusedWithOneProblem) {
    // 66 bytes: 12 for the RIFF header, 24 for fmt, 14 for LIST with its pad byte and 16 for data.
    // The data has an even size, so the last cut removes part of a sample and not just padding.
    const std::string whole = Riff(FmtChunk({.channels = 2}) + Chunk("LIST", "abcde") +
                                   Chunk("data", Pcm16({1, 2, 3, 4})));
    // The cuts run from 0 to 65 bytes and fall inside headers, inside bodies and exactly between
    // chunks. At 36 and 50 bytes the chunks present are complete, and the refusal has to come from
    // there being no data chunk.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        engine::Problems problems;
        EXPECT_EQ(Parse(whole.substr(0, size), problems), nullptr) << size << " bytes";
        EXPECT_EQ(problems.ErrorCount(), 1u) << size << " bytes";
    }
    engine::Problems problems;
    // The uncut file must parse; otherwise the loop above would pass for a file that was bad from
    // the start.
    EXPECT_NE(Parse(whole, problems), nullptr);
}

class WavFiles : public AudioTest {};

TEST_F(WavFiles, LoadAsSoundAssetsAndReportUnderTheirName) {
    // 8000 Hz differs from the 22050 Hz default, so the rate must come from the file; 8192 / 32768
    // gives the 0.25 expected below.
    Write("sounds/beep.wav", Wav({.rate = 8000}, Pcm16({0, 8192, 0, -8192})));
    Write("sounds/broken.wav", Wav({.channels = 0, .block_align = 0}, Pcm16({1})));
    engine::Problems problems;
    engine::ClipRef beep = Load("sounds/beep.wav", problems);
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->SampleRate(), 8000);
    EXPECT_EQ(beep->Samples(), (std::vector<float>{0.0f, 0.25f, 0.0f, -0.25f}));
    // Checked before the second load, which adds to the same list; the single problem counted
    // afterwards is then the broken file's.
    EXPECT_TRUE(problems.Empty());

    EXPECT_EQ(Load("sounds/broken.wav", problems), nullptr);
    ASSERT_EQ(problems.List().size(), 1u);
    // Through the asset loader the problem carries the content's display name for the file,
    // followed by the same message that parsing the bytes directly gives.
    EXPECT_EQ(problems.List()[0].Format(),
              content_->DisplayName("sounds/broken.wav") +
                  ": the \"fmt \" chunk at byte 12 declares 0 channels; expected 1 (mono) or 2 "
                  "(stereo)");
}

TEST(Wav, AMissingFileIsAProblemNotACrash) {
    engine::Problems problems;
    // The path to open and the name to report are separate arguments, so a problem can name the
    // asset rather than its place on disk.
    EXPECT_EQ(engine::LoadWav("/nonexistent/railstrike.wav", "sounds/gone.wav", problems), nullptr);
    ASSERT_EQ(problems.List().size(), 1u);
    // Only the start of the message is pinned; whatever follows it is left open.
    EXPECT_THAT(problems.List()[0].message, testing::StartsWith("cannot read the file"));
}

}  // namespace
}  // namespace audio_test
