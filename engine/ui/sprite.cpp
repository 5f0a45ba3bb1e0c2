/*
 * Turns a PNG file into a Sprite with a CPU-side RGBA texture. LoadPng reads the file under a size
 * limit and passes the bytes to ParsePng, which checks, decodes and flips them; a null result
 * means that no sprite was made.
 */
#include "engine/ui/sprite.hpp"

#include <stb_image.h>

#include <cstring>

#include "engine/data/file_bytes.hpp"
#include "engine/ui/png_checks.hpp"

namespace engine {

std::shared_ptr<Sprite> ParsePng(std::span<const uint8_t> bytes, const std::string& file,
                                 Problems& problems) {
    // Must come before the decoder, which would otherwise allocate by the lengths the file
    // declares.
    if (!CheckPng(bytes, file, problems)) return nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count
    // and is not used further.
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
    // With a height of 3, row 0 lands in row 2 and row 1 stays in place.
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
