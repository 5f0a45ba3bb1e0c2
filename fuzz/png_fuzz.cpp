// libFuzzer target for PNG pictures. Each input is a file's bytes. A sprite
// that reads has sides within the limit and exactly their RGBA pixels.

#include <cstddef>
#include <cstdint>

#include "engine/ui/sprite.hpp"
#include "guarantee.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    using namespace engine::fuzz;
    std::shared_ptr<Sprite> sprite = ReadBytes(ParsePng, data, size, "fuzz.png");
    if (!sprite) return 0;
    Require(sprite->Texture != nullptr, "a sprite without a texture");
    const CpuTexture& texture = *sprite->Texture;
    Require(texture.width >= 1 && texture.width <= kMaxSpriteSide && texture.height >= 1 &&
                texture.height <= kMaxSpriteSide,
            "a picture's sides outside 1..kMaxSpriteSide");
    Require(texture.pixels.size() == std::size_t(texture.width) * texture.height * 4,
            "the pixels do not fill the picture");
    return 0;
}
