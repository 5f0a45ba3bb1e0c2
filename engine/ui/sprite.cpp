#include "engine/ui/sprite.hpp"

#include <stb_image.h>

#include <cstring>

#include "engine/data/file_bytes.hpp"

namespace engine {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kHeaderEnd = 33;  // signature, IHDR length, type, 13 data bytes, CRC

uint32_t BigEndian32(std::span<const uint8_t> bytes, std::size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
}

// The header is checked here so that a broken file gets a located message and
// stb_image never sees a size it would try to allocate.
bool CheckHeader(std::span<const uint8_t> bytes, const std::string& file, Problems& problems) {
    auto fail = [&](std::string message) {
        problems.Error(file, "", std::move(message));
        return false;
    };
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return fail("byte 0: not a PNG file (the 8-byte PNG signature is missing)");
    if (bytes.size() < kHeaderEnd)
        return fail("byte " + std::to_string(bytes.size()) +
                    ": the file ends inside its header (a PNG header is 33 bytes)");
    if (BigEndian32(bytes, 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return fail("byte 8: the first chunk must be a 13-byte IHDR header");
    uint32_t width = BigEndian32(bytes, 16);
    uint32_t height = BigEndian32(bytes, 20);
    if (width == 0 || height == 0 || width > kMaxSpriteSide || height > kMaxSpriteSide)
        return fail("byte 16: the picture is " + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels; each side must be 1 to " +
                    std::to_string(kMaxSpriteSide));
    return true;
}

}  // namespace

std::shared_ptr<Sprite> ParsePng(std::span<const uint8_t> bytes, const std::string& file,
                                 Problems& problems) {
    if (!CheckHeader(bytes, file, problems)) return nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                            &height, &channels, 4);
    if (!pixels) {
        problems.Error(file, "",
                       std::string("the image data cannot be decoded: ") + stbi_failure_reason());
        return nullptr;
    }
    auto texture = std::make_shared<CpuTexture>();
    texture->width = width;
    texture->height = height;
    texture->format = CpuTexture::Format::Rgba8;
    texture->pixels.resize(std::size_t(width) * height * 4);
    // PNG rows run top to bottom; textures here run bottom to top.
    std::size_t row_bytes = std::size_t(width) * 4;
    for (int row = 0; row < height; ++row)
        std::memcpy(texture->pixels.data() + row_bytes * (height - 1 - row),
                    pixels + row_bytes * row, row_bytes);
    stbi_image_free(pixels);
    texture->version = 1;
    auto sprite = std::make_shared<Sprite>();
    sprite->Texture = std::move(texture);
    return sprite;
}

std::shared_ptr<Sprite> LoadPng(const std::filesystem::path& path, const std::string& file,
                                Problems& problems) {
    auto bytes = ReadFileBytes(path, file, kMaxSpriteFileBytes, "a picture is at most", problems);
    return bytes ? ParsePng(*bytes, file, problems) : nullptr;
}

}  // namespace engine
