// PNG pictures: decoding, orientation, and a located error for every kind of
// broken file, both directly and through the content folder.

#include <filesystem>
#include <random>

#include "engine/data/content.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/sprite.hpp"
#include "scratch_files.hpp"
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

// 2x2 RGBA: top row red, green; bottom row blue, half-transparent white.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x13\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
    "\xc0\xf0\x1f\x0c\x81\x34\x08\x34\x00\x00\x49\x49\x09\x78\x28\xa0\xdb\x77\x00\x00\x00\x00\x49"
    "\x45\x4e\x44\xae\x42\x60\x82",
    76);

// Gives a view into `text`, not a copy, so the string has to outlive the span; the callers pass
// kPng or a local that lives through the parse.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// kPng with another width. Bytes 16 to 19 hold the width, since the 8-byte signature and the IHDR
// chunk's length and type come first. The height stays 2 and the chunk's CRC is left as it was.
std::string WithWidth(uint32_t width) {
    std::string png = kPng;
    // PNG numbers are big-endian, so the top byte goes first: 3000000000 is 0xB2D05E00 and is
    // stored as B2 D0 5E 00.
    for (int i = 0; i < 4; ++i)
        png[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xff);
    return png;
}

// kPng with its one IDAT chunk holding `data` instead (the CRC is not checked).
std::string WithImageData(const std::string& data) {
    // The length is that of `data`, so the chunk is well framed and only its contents can be at
    // fault: 17 bytes give 00 00 00 11.
    std::string length(4, '\0');
    for (int i = 0; i < 4; ++i)
        length[i] = static_cast<char>((data.size() >> (24 - 8 * i)) & 0xff);
    // The first 33 bytes are the signature and the IHDR chunk (8 + 25), and the IEND chunk starts
    // at 64. "CRC!" fills the four checksum bytes, without which the reader would look for the
    // next chunk in the wrong place.
    return kPng.substr(0, 33) + length + "IDAT" + data + "CRC!" + kPng.substr(64);
}

TEST(SpritePng, DecodesToRgbaWithRowsBottomToTop) {
    engine::Problems problems;
    auto sprite = engine::ParsePng(Bytes(kPng), "images/a.png", problems);
    ASSERT_NE(sprite, nullptr) << testing::PrintToString(problems.Formatted());
    EXPECT_EQ(sprite->Width(), 2);
    EXPECT_EQ(sprite->Height(), 2);
    ASSERT_EQ(sprite->Texture->format, engine::CpuTexture::Format::Rgba8);
    // The file stores its top row first, so this order shows that the rows were flipped while the
    // channels within a pixel stayed in RGBA order.
    EXPECT_THAT(sprite->Texture->pixels,
                testing::ElementsAre(0, 0, 255, 255, 255, 255, 255, 128,  // bottom row first
                                     255, 0, 0, 255, 0, 255, 0, 255));
}

TEST(SpritePng, EachBrokenFileGetsOneLocatedError) {
    std::string garbled = kPng;
    // The IDAT chunk starts at 33 and its data at 41, after the length and type; 19 data bytes end
    // at 59. Length and CRC stay, so the chunk is still found and only inflating it fails.
    for (std::size_t i = 41; i < 60; ++i)
        garbled[i] = '\x5a';  // the compressed pixels
    // The offsets follow kPng's layout. The 18 bytes are two rows of one filter byte and two
    // 4-byte pixels: 2 * (1 + 8). Without its IDAT chunk the file is 33 + 12 = 45 bytes long. The
    // 31 bytes in the oversized chunk case are 76 - 33 - 12, what is left after the chunk's own
    // framing. The chunk cut short has 9 bytes, under the 12 that even an empty chunk needs.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"empty", "", "byte 0: not a PNG file (the 8-byte PNG signature is missing)"},
        {"a JPEG", "\xff\xd8\xff\xe0 JFIF",
         "byte 0: not a PNG file (the 8-byte PNG signature is missing)"},
        {"cut in the header", kPng.substr(0, 20),
         "byte 20: the file ends inside its header (a PNG header is 33 bytes)"},
        {"no IHDR first", kPng.substr(0, 12) + "IDAT" + kPng.substr(16),
         "byte 8: the first chunk must be a 13-byte IHDR header"},
        {"zero wide", WithWidth(0),
         "byte 16: the picture is 0x2 pixels; each side must be 1 to 4096"},
        {"absurdly wide", WithWidth(3000000000u),
         "byte 16: the picture is 3000000000x2 pixels; each side must be 1 to 4096"},
        {"garbled pixels", garbled,
         "byte 33: the compressed picture data is broken, or longer than the 18 bytes a 2x2 "
         "picture of its kind holds"},
        {"no pixel data", kPng.substr(0, 33) + kPng.substr(64),
         "byte 45: the file holds no image data (IDAT)"},
        // Found by fuzzing: the decoder sized its buffer by the length a chunk
        // claims, and a 294-byte file had it ask for 2 GiB.
        {"a chunk that claims a gigabyte",
         kPng.substr(0, 33) + std::string("\x40\x00\x00\x00", 4) + kPng.substr(37),
         "byte 33: a chunk claims 1073741824 bytes, but the file has 31 after its header"},
        // Found by fuzzing next: a last chunk cut short after its length, whose
        // length was then trusted.
        {"a last chunk cut short after its length",
         kPng.substr(0, 64) + std::string("\x44\xae\x42\x60IDAT\x82", 9),
         "byte 64: the file ends inside a chunk (each has 12 bytes besides its data)"},
        {"pixel data that inflates past the picture",
         WithImageData(std::string("\x78\xda\x63\x60\x18\x05\xa3\x60\x14\x0c\x77\x00\x00"
                                   "\x03\xe8\x00\x01",
                                   17)),  // 1000 zero bytes
         "byte 33: the compressed picture data is broken, or longer than the 18 bytes a 2x2 "
         "picture of its kind holds"},
        {"pixel data that falls short of the picture",
         WithImageData(std::string("\x78\xda\x63\x60\x80\x01\x00\x00\x0a\x00\x01", 11)),
         "byte 33: the picture data inflates to 10 bytes; a 2x2 picture of its kind holds 18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, so that the count below speaks of this file alone.
        engine::Problems problems;
        EXPECT_EQ(engine::ParsePng(Bytes(c.bytes), "content/images/x.png", problems), nullptr);
        // An ASSERT because the entry is read next; a failure here also ends the test before the
        // remaining cases.
        ASSERT_EQ(problems.List().size(), 1u);
        EXPECT_EQ(problems.List()[0].file, "content/images/x.png");
        EXPECT_THAT(problems.List()[0].message, testing::StartsWith(c.message));
        EXPECT_GT(problems.List()[0].message.size(), c.message.size() - 1);
    }
}

TEST(SpritePng, CorruptedFilesGiveAPictureOrOneErrorNeverACrash) {
    // A fixed seed, and a generator whose sequence the standard defines, so a failing round number
    // means the same bytes on each run.
    std::mt19937 random(7);
    int decoded = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string bytes = kPng;
        int changes = 1 + static_cast<int>(random() % 4);
        // The value is drawn before the position, because an assignment evaluates its right side
        // first. Changing the order or number of draws changes the rounds that follow. Two changes
        // may hit the same byte.
        for (int i = 0; i < changes; ++i)
            bytes[random() % bytes.size()] = static_cast<char>(random() & 0xff);
        // About one round in four is also cut, to a length from 0 to 75, so the empty file can
        // occur too.
        if (random() % 4 == 0) bytes.resize(random() % bytes.size());
        engine::Problems problems;
        auto sprite = engine::ParsePng(Bytes(bytes), "x.png", problems);
        if (sprite) {
            ++decoded;
            EXPECT_TRUE(problems.Empty());
            // Four bytes per pixel. The cast comes first so that the product is computed as
            // size_t, not int.
            EXPECT_EQ(sprite->Texture->pixels.size(),
                      std::size_t(sprite->Width()) * sprite->Height() * 4);
        } else {
            EXPECT_EQ(problems.List().size(), 1u) << round;
        }
    }
    EXPECT_GT(decoded, 0);  // changes to a CRC or a pixel still decode
}

// A scratch content folder and a type registry of its own for each test, so nothing is added to
// the global registry.
class SpriteContent : public testing_support::HeadlessWorld {
  protected:
    SpriteContent() : root_(testing_support::MakeScratchFolder("railstrike-sprites")) {
        engine::RegisterUiTypes(registry_);
    }
    // Runs before the base class takes the world down, so the world must not need the files any
    // more by then.
    ~SpriteContent() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_;
    engine::TypeRegistry registry_;
};

TEST_F(SpriteContent, ImagesLoadFromTheContentFolderAndBrokenOnesAreNamed) {
    testing_support::WriteFile(root_, "images/ok.png", kPng);
    // Six bytes that do not start with the PNG signature, so the failure is the one at byte 0.
    testing_support::WriteFile(root_, "images/bad.png", "GIF89a");
    testing_support::WriteFile(
        root_, "scenes/s.json",
        R"({"format": 1, "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Logo", "components": [{"type": "Image", "Sprite": "images/ok.png"}]}]}]})");
    engine::ContentLibrary content(World(), root_, registry_);
    engine::Problems problems;
    auto ok = content.LoadAsset<engine::Sprite>("images/ok.png", problems);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(content.LoadAsset<engine::Sprite>("images/bad.png", problems), nullptr);
    // One entry after two loads: the good picture added nothing to the shared list.
    ASSERT_EQ(problems.Formatted().size(), 1u);
    EXPECT_THAT(problems.Formatted()[0], testing::HasSubstr("bad.png"));
    EXPECT_THAT(problems.Formatted()[0], testing::HasSubstr("byte 0: not a PNG file"));
    // The build list has this scene alone, which makes it index 0 for the load below.
    World().SetBuildList({content.Source("scenes/s.json")});
    ASSERT_TRUE(World().LoadSceneNow(0)) << testing::PrintToString(World().LastLoadErrors());
    auto* image = World().FindFirst<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Sprite, ok);  // one instance per file
}

}  // namespace
}  // namespace ui_test
