/*
 * Checks the bytes of a PNG before they are decoded. CheckPng builds a Checker for one call, and
 * Run takes it through the header, the walk over the chunks and a trial inflation, stopping at the
 * first step that fails. The header fixes how many bytes the inflated picture must have; the walk
 * gathers the compressed bytes that are then held against that number. Failures go through Fail,
 * so a refused file gets one error, which names a byte position.
 */
#include "engine/ui/png_checks.hpp"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/ui/sprite.hpp"

namespace engine {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kHeaderEnd = 33;      // signature, IHDR length, type, 13 data bytes, CRC
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
constexpr uint32_t kMaxChunkLength = 0x7fffffff;  // the PNG limit

// Needs four bytes from `at` on, which the callers check first. Each byte is widened before its
// shift, because a bare uint8_t becomes a signed int that 0x89 << 24 does not fit. The bytes 00 00
// 01 02 give 258.
uint32_t BigEndian32(std::span<const uint8_t> bytes, std::size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 0;
    int channels = 0;
    bool interlaced = false;
};

class Checker {
  public:
    Checker(std::span<const uint8_t> bytes, const std::string& file, Problems& problems)
        : bytes_(bytes), file_(file), problems_(problems) {}

    // The header has to pass first: the chunk walk starts at byte 33 and relies on ReadHeader
    // having found at least that many.
    bool Run() {
        std::optional<Header> header = ReadHeader();
        if (!header) return false;
        std::vector<char> data;
        return CollectImageData(data) && CheckInflatedSize(*header, data);
    }

  private:
    // Returns false so that a check can report and stop in one return statement.
    bool Fail(std::size_t at, std::string message) {
        problems_.Error(file_, "", "byte " + std::to_string(at) + ": " + std::move(message));
        return false;
    }

    std::optional<Header> ReadHeader() {
        const auto& b = bytes_;
        if (b.size() < sizeof kSignature || std::memcmp(b.data(), kSignature, 8) != 0)
            return Refuse(0, "not a PNG file (the 8-byte PNG signature is missing)");
        // Past this test the fixed offsets read below, up to 28, lie inside the file.
        if (b.size() < kHeaderEnd)
            return Refuse(b.size(), "the file ends inside its header (a PNG header is 33 bytes)");
        if (BigEndian32(b, 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
            return Refuse(8, "the first chunk must be a 13-byte IHDR header");
        // The 13 data bytes start at 16: width, height, then bit depth at 24, colour type at 25
        // and interlace method at 28. The channel count stays 0 until the colour type is looked
        // up.
        Header header{BigEndian32(b, 16), BigEndian32(b, 20), b[24], 0, b[28] == 1};
        if (header.width == 0 || header.height == 0 || header.width > kMaxSpriteSide ||
            header.height > kMaxSpriteSide)
            return Refuse(16, "the picture is " + std::to_string(header.width) + "x" +
                                  std::to_string(header.height) +
                                  " pixels; each side must be 1 to " +
                                  std::to_string(kMaxSpriteSide));
        // Colour types 1 and 5 do not exist and hold 0, which is also what a type past the table
        // gets, so one test refuses both.
        static constexpr std::array<int, 7> kChannels{1, 0, 3, 1, 2, 0, 4};  // by colour type
        header.channels = b[25] < kChannels.size() ? kChannels[b[25]] : 0;
        if (header.channels == 0)
            return Refuse(25, "colour type " + std::to_string(b[25]) + " is not one PNG has");
        // A power of two shares no bit with the number below it: 8 & 7 is 0 and passes, 6 & 5 is 4
        // and is refused. Zero would slip through that test and needs its own.
        if (header.bit_depth == 0 || header.bit_depth > 16 ||
            (header.bit_depth & (header.bit_depth - 1)) != 0)
            return Refuse(24, "bit depth " + std::to_string(header.bit_depth) +
                                  " is not one PNG has (1, 2, 4, 8 or 16)");
        if (b[28] > 1)
            return Refuse(28, "interlace method " + std::to_string(b[28]) + " is unknown");
        return header;
    }

    std::nullopt_t Refuse(std::size_t at, std::string message) {
        Fail(at, std::move(message));
        return std::nullopt;
    }

    // Walks the chunks after the header: each must lie inside the file. The
    // data of the IDAT chunks, in order, is the compressed picture.
    bool CollectImageData(std::vector<char>& data) {
        std::size_t at = kHeaderEnd;
        while (at < bytes_.size()) {
            // Without this test the subtraction for `room` could wrap around to a huge number.
            if (bytes_.size() - at < kChunkOverhead)
                return Fail(at,
                            "the file ends inside a chunk (each has 12 bytes besides its data)");
            uint32_t length = BigEndian32(bytes_, at);
            std::size_t room = bytes_.size() - at - kChunkOverhead;
            // Comparing with the room left avoids a sum that might overflow. It also keeps `at`
            // from passing the end of the file, which the subtractions of the next turn rely on.
            if (length > kMaxChunkLength || length > room)
                return Fail(at, "a chunk claims " + std::to_string(length) +
                                    " bytes, but the file has " + std::to_string(room) +
                                    " after its header");
            const uint8_t* type = bytes_.data() + at + 4;
            const uint8_t* content = type + 4;
            if (std::memcmp(type, "IDAT", 4) == 0)
                data.insert(data.end(), content, content + length);
            if (std::memcmp(type, "IEND", 4) == 0) break;
            at += kChunkOverhead + length;  // each turn passes at least the 12 bytes of a chunk
        }
        if (data.empty()) return Fail(bytes_.size(), "the file holds no image data (IDAT)");
        return true;
    }

    // The inflated data is one filter byte and the packed pixels per row, per
    // interlace pass when interlaced.
    static std::size_t RawSize(const Header& header) {
        auto rows = [&](std::size_t width, std::size_t height) -> std::size_t {
            // An interlace pass without pixels has no rows, so it must not add filter bytes
            // either.
            if (width == 0 || height == 0) return 0;
            // Each row is rounded up to whole bytes: 10 pixels of one channel at 1 bit take 2
            // bytes, 3 with the filter byte.
            std::size_t bits = width * static_cast<std::size_t>(header.channels * header.bit_depth);
            return height * (1 + (bits + 7) / 8);
        };
        if (!header.interlaced) return rows(header.width, header.height);
        // Adam7: where each pass starts and how far apart its pixels are.
        static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                              {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                              {0, 1, 1, 2}};
        std::size_t size = 0;
        // Counts the pixels of a pass, rounding up. In the second pass (start 4, step 8) a width
        // of 5 gives (5 + 7 - 4) / 8 = 1 and a width of 4 gives 0.
        for (const auto& [x, y, dx, dy] : kPasses)
            size += rows((header.width + dx - 1 - x) / dx, (header.height + dy - 1 - y) / dy);
        return size;
    }

    bool CheckInflatedSize(const Header& header, const std::vector<char>& data) {
        const std::size_t expected = RawSize(header);
        std::vector<char> raw(expected);
        // Into a buffer of exactly that size: a stream that would go past it fails.
        int inflated = stbi_zlib_decode_buffer(raw.data(), static_cast<int>(raw.size()),
                                               data.data(), static_cast<int>(data.size()));
        std::string picture = std::to_string(header.width) + "x" + std::to_string(header.height);
        if (inflated < 0)
            return Fail(kHeaderEnd, "the compressed picture data is broken, or longer than the " +
                                        std::to_string(expected) + " bytes a " + picture +
                                        " picture of its kind holds");
        // A stream that ends early can inflate without an error, so the size is compared as well.
        if (static_cast<std::size_t>(inflated) != expected)
            return Fail(kHeaderEnd, "the picture data inflates to " + std::to_string(inflated) +
                                        " bytes; a " + picture + " picture of its kind holds " +
                                        std::to_string(expected));
        return true;
    }

    // The bytes, the name and the problem list are borrowed and must outlive the checker.
    std::span<const uint8_t> bytes_;
    const std::string& file_;
    Problems& problems_;
};

}  // namespace

bool CheckPng(std::span<const uint8_t> bytes, const std::string& file, Problems& problems) {
    return Checker(bytes, file, problems).Run();
}

}  // namespace engine
