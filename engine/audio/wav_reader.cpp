/*
 * Turns the bytes of a WAV file into an AudioClip of float samples. A parser made for one call
 * checks the RIFF header, walks the chunks once to note where the format and the samples lie,
 * checks the format, then the sample data against it, and only then decodes. The order matters:
 * the byte readers do no bounds checks and rely on sizes established by earlier steps. The first
 * failure adds one problem and ends the parse with null. Loading from a path reads the bytes under
 * a size cap and then takes the same route.
 */
#include "engine/audio/wav_reader.hpp"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/data/file_bytes.hpp"

namespace engine {
namespace {

constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kMinFmtBytes = 16;
// 16 basic bytes, a 2-byte extension size and 22 bytes of extension.
constexpr std::size_t kExtensibleFmtBytes = 40;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 384000;

// Little-endian, put together byte by byte, so neither host byte order nor alignment matters: 0x44
// 0xAC gives 0xAC44, or 44100. The caller must know that `at + 1` is inside the span.
uint16_t U16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t U32(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint32_t>(U16(bytes, at)) |
           (static_cast<uint32_t>(U16(bytes, at + 2)) << 16);
}

// Compares exactly four bytes, so `tag` needs its padding space ("fmt ") and the caller must have
// four bytes available at `at`.
bool IsTag(std::span<const uint8_t> bytes, std::size_t at, std::string_view tag) {
    for (std::size_t i = 0; i < 4; ++i)
        if (bytes[at + i] != static_cast<uint8_t>(tag[i])) return false;
    return true;
}

// "RIFX" when printable, else the bytes in hex.
std::string ShowTag(std::span<const uint8_t> bytes, std::size_t at) {
    std::string text;
    bool printable = true;
    for (std::size_t i = 0; i < 4; ++i) {
        printable = printable && bytes[at + i] >= 0x20 && bytes[at + i] < 0x7f;
        text += static_cast<char>(bytes[at + i]);
    }
    if (printable) return "\"" + text + "\"";
    std::string hex;
    for (std::size_t i = 0; i < 4; ++i) {
        char byte[8];
        // The longest piece is a space plus "0x7f" style text, five characters and the terminator,
        // so eight bytes are enough.
        std::snprintf(byte, sizeof byte, "%s0x%02x", i ? " " : "", bytes[at + i]);
        hex += byte;
    }
    return hex;
}

std::string FormatName(uint16_t tag) {
    switch (tag) {
        case 2:
            return " (Microsoft ADPCM)";
        case 3:
            return " (IEEE float)";
        case 6:
            return " (A-law)";
        case 7:
            return " (mu-law)";
        case 0x11:
            return " (IMA ADPCM)";
        case 0x55:
            return " (MPEG layer 3)";
        default:
            return "";
    }
}

struct WavFormat {
    uint16_t channels = 0;
    uint32_t sample_rate = 0;
    uint16_t bits = 0;
    // One sample for every channel: 16-bit stereo gives 2 * 2 = 4. Meaningful only once ReadFormat
    // has accepted the bits and channels; before that it may be zero.
    std::size_t FrameBytes() const { return std::size_t{channels} * (bits / 8u); }
};

struct Chunk {
    std::size_t at = 0;    // byte offset of the chunk header
    std::size_t body = 0;  // byte offset of its contents
    // As declared in the header: contents only, without the 8 header bytes or the padding byte.
    std::size_t size = 0;
};

class WavParser {
  public:
    // Keeps references to `file` and `problems` and a view of the bytes, so all three must outlive
    // the parser.
    WavParser(std::span<const uint8_t> bytes, const std::string& file, Problems& problems)
        : bytes_(bytes), file_(file), problems_(problems) {}

    std::shared_ptr<AudioClip> Parse() {
        if (!ReadHeader() || !FindChunks()) return nullptr;
        if (!fmt_)
            return Fail("no \"fmt \" chunk: the file does not say how its samples are stored");
        if (!data_) return Fail("no \"data\" chunk: the file holds no samples");
        std::optional<WavFormat> format = ReadFormat(*fmt_);
        if (!format || !CheckData(*format)) return nullptr;
        return Decode(*format);
    }

  private:
    // Returns a null pointer constant so that Parse can report and return in one statement; the
    // bool steps ignore it and return false themselves.
    std::nullptr_t Fail(std::string message) {
        problems_.Error(file_, "", std::move(message));
        return nullptr;
    }

    bool ReadHeader() {
        // This check makes both tag reads below valid, as the second one ends at byte 11. The RIFF
        // size in bytes 4 to 7 is not used; the span's length sets the limits.
        if (bytes_.size() < kRiffHeaderBytes) {
            Fail("truncated header: a WAV file starts with a 12-byte RIFF header, found " +
                 std::to_string(bytes_.size()) + " bytes");
            return false;
        }
        if (!IsTag(bytes_, 0, "RIFF")) {
            Fail("not a WAV file: expected \"RIFF\" at byte 0, found " + ShowTag(bytes_, 0));
            return false;
        }
        if (!IsTag(bytes_, 8, "WAVE")) {
            Fail("not a WAV file: expected \"WAVE\" at byte 8, found " + ShowTag(bytes_, 8));
            return false;
        }
        return true;
    }

    // Walks the chunks after the header; a trailing run shorter than a chunk header
    // (padding some writers leave) is ignored.
    bool FindChunks() {
        std::size_t at = kRiffHeaderBytes;
        // The unsigned subtraction cannot wrap: `at` starts at 12, within the checked header, and
        // each pass leaves it no larger than the size.
        while (bytes_.size() - at >= kChunkHeaderBytes) {
            Chunk chunk{at, at + kChunkHeaderBytes, U32(bytes_, at + 4)};
            std::size_t left = bytes_.size() - chunk.body;
            // Compared with what is left rather than by adding size to offset, so a huge declared
            // size cannot overflow the sum.
            if (chunk.size > left) {
                Fail("the " + ShowTag(bytes_, at) + " chunk at byte " + std::to_string(at) +
                     " declares " + std::to_string(chunk.size) + " bytes but only " +
                     std::to_string(left) + " follow");
                return false;
            }
            // The first chunk of each kind wins and later duplicates are skipped. Nothing is
            // interpreted during the walk, so "data" may come before "fmt ".
            if (IsTag(bytes_, at, "fmt ") && !fmt_) fmt_ = chunk;
            if (IsTag(bytes_, at, "data") && !data_) data_ = chunk;
            at = chunk.body + chunk.size;
            // A 5-byte body starting at byte 20 ends at 25, and the next header is at 26. If the
            // file ends without the padding byte, `at` stays at the end and the loop stops.
            if (chunk.size % 2 == 1 && at < bytes_.size()) ++at;  // chunks are padded to even sizes
        }
        return true;
    }

    // Dereferences `fmt_`, so call it only after Parse has found that chunk.
    std::string FmtPlace() const {
        return "the \"fmt \" chunk at byte " + std::to_string(fmt_->at);
    }

    std::optional<WavFormat> ReadFormat(const Chunk& chunk) {
        if (chunk.size < kMinFmtBytes) {
            Fail(FmtPlace() + " is " + std::to_string(chunk.size) + " bytes; expected at least " +
                 std::to_string(kMinFmtBytes));
            return std::nullopt;
        }
        // An extensible chunk too short to hold the GUID keeps its 0xFFFE tag and is rejected
        // below as unsupported.
        uint16_t tag = U16(bytes_, chunk.body);
        // WAVE_FORMAT_EXTENSIBLE names the real format in the first bytes of its GUID.
        if (tag == kFormatExtensible && chunk.size >= kExtensibleFmtBytes)
            tag = U16(bytes_, chunk.body + 24);
        WavFormat format{U16(bytes_, chunk.body + 2), U32(bytes_, chunk.body + 4),
                         U16(bytes_, chunk.body + 14)};
        uint16_t block_align = U16(bytes_, chunk.body + 12);
        if (tag != kFormatPcm)
            return Reject("unsupported sample format " + std::to_string(tag) + FormatName(tag) +
                          " in " + FmtPlace() + "; expected 1 (integer PCM)");
        if (format.channels < 1 || format.channels > AudioClip::kMaxChannels)
            return Reject(FmtPlace() + " declares " + std::to_string(format.channels) +
                          " channels; expected 1 (mono) or 2 (stereo)");
        if (format.bits != 8 && format.bits != 16)
            return Reject("unsupported " + std::to_string(format.bits) + " bits per sample in " +
                          FmtPlace() + "; expected 8 or 16");
        if (format.sample_rate < kMinSampleRate || format.sample_rate > kMaxSampleRate)
            return Reject(FmtPlace() + " declares a sample rate of " +
                          std::to_string(format.sample_rate) + " Hz; expected " +
                          std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate));
        // Comes after the channel and bit checks, so an accepted format has a frame size above
        // zero, which CheckData divides by.
        if (block_align != format.FrameBytes())
            return Reject(FmtPlace() + " declares frames of " + std::to_string(block_align) +
                          " bytes, but " + std::to_string(format.channels) + " channels of " +
                          std::to_string(format.bits) + " bits take " +
                          std::to_string(format.FrameBytes()));
        return format;
    }

    std::optional<WavFormat> Reject(std::string message) {
        Fail(std::move(message));
        return std::nullopt;
    }

    bool CheckData(const WavFormat& format) {
        std::string place = "the \"data\" chunk at byte " + std::to_string(data_->at);
        if (data_->size == 0) {
            Fail(place + " holds no samples");
            return false;
        }
        // With 4-byte frames, 10 bytes would be two frames and a half. Whole frames guarantee that
        // every channel gets the same number of samples.
        if (data_->size % format.FrameBytes() != 0) {
            Fail(place + " holds " + std::to_string(data_->size) +
                 " bytes, not a whole number of " + std::to_string(format.FrameBytes()) +
                 "-byte frames");
            return false;
        }
        return true;
    }

    // The subspan is in range because FindChunks has compared the chunk's size with the bytes
    // present.
    std::shared_ptr<AudioClip> Decode(const WavFormat& format) const {
        std::span<const uint8_t> data = bytes_.subspan(data_->body, data_->size);
        // Counts samples over all channels, not frames: 8 bytes of 16-bit stereo are 4 floats,
        // left interleaved as in the file.
        std::vector<float> samples(data.size() / (format.bits / 8u));
        // 8-bit samples are passed on as unsigned bytes, while 16-bit ones are signed: the cast
        // turns 0xFFFF into -1.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = format.bits == 8 ? FromPcm8(data[i])
                                          : FromPcm16(static_cast<int16_t>(U16(data, 2 * i)));
        return std::make_shared<AudioClip>(
            std::move(samples), format.channels, static_cast<int>(format.sample_rate),
            format.bits == 8 ? SampleFormat::Pcm8 : SampleFormat::Pcm16);
    }

    std::span<const uint8_t> bytes_;
    const std::string& file_;
    Problems& problems_;
    std::optional<Chunk> fmt_;
    std::optional<Chunk> data_;
};

}  // namespace

std::shared_ptr<AudioClip> ParseWav(std::span<const uint8_t> bytes, const std::string& file,
                                    Problems& problems) {
    return WavParser(bytes, file, problems).Parse();
}

std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path, const std::string& file,
                                   Problems& problems) {
    // An empty result means the read failed, and parsing is skipped.
    auto bytes = ReadFileBytes(path, file, kMaxWavBytes, "a WAV sound is at most", problems);
    return bytes ? ParseWav(*bytes, file, problems) : nullptr;
}

}  // namespace engine
