#pragma once
// Pictures for image widgets: PNG files under content/images/, decoded to RGBA8.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/data/problem.hpp"
#include "engine/render/ui_draw_data.hpp"

namespace engine {

// Larger pictures are refused: a phone's texture limit and a guard against a
// header that asks for gigabytes.
inline constexpr int kMaxSpriteSide = 4096;
inline constexpr std::size_t kMaxSpriteFileBytes = std::size_t{64} << 20;

struct Sprite {
    std::shared_ptr<const CpuTexture> Texture;  // RGBA8, rows bottom to top; null for none

    int Width() const { return Texture ? Texture->width : 0; }
    int Height() const { return Texture ? Texture->height : 0; }
};

// nullptr after reporting against `file` (the name shown to the user).
std::shared_ptr<Sprite> ParsePng(std::span<const uint8_t> bytes, const std::string& file,
                                 Problems& problems);
std::shared_ptr<Sprite> LoadPng(const std::filesystem::path& path, const std::string& file,
                                Problems& problems);

}  // namespace engine
