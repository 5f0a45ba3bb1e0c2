#pragma once
// A TrueType font whose glyphs are baked on first use, per whole pixel size,
// into Alpha8 atlas pages. A full page is never rearranged (texture coordinates
// already handed out stay valid); the next glyph opens a new page.
//
// A font without a face (the file could not be found or read) still lays text
// out: every character but a space is drawn as the replacement box.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/ui_draw_data.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

inline constexpr int kFontAtlasSide = 1024;
inline constexpr int kMinGlyphPixels = 4;
inline constexpr int kMaxGlyphPixels = 400;

struct GlyphInfo {
    bool replacement = false;  // drawn as the box: the face lacks the character
    bool visible = false;      // has pixels (spaces do not)
    int page = 0;
    UiRect uv;             // in the page, 0..1
    Vec2 offset{0.0f};     // bitmap's bottom left from the pen on the baseline, pixels
    Vec2 size{0.0f};       // bitmap size, pixels
    float advance = 0.0f;  // pixels
};

struct FontMetrics {
    float ascent = 0.0f;       // above the baseline, pixels
    float descent = 0.0f;      // below it, pixels (positive)
    float line_height = 0.0f;  // baseline to baseline
};

class Font {
  public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // nullptr with `error` set when the file is missing or not a TrueType font.
    static std::shared_ptr<Font> FromFile(const std::filesystem::path& path, std::string& error);
    // The font file fontconfig gives for `family`, only when that family itself
    // is installed (fontconfig would otherwise hand over any font at all).
    static std::optional<std::filesystem::path> FindFamily(std::string_view family);
    // The family through fontconfig, or a face-less font with `error` set.
    static std::shared_ptr<Font> LoadFamily(std::string_view family, std::string& error);
    static std::shared_ptr<Font> WithoutFace();
    // "DejaVu Sans", loaded once; when it is missing one error is logged and the
    // face-less font is used.
    static std::shared_ptr<Font> Default();

    bool HasFace() const;
    // Glyphs are baked at `pixels` rounded and clamped to kMinGlyphPixels..kMaxGlyphPixels.
    static int PixelSize(float pixels);
    FontMetrics Metrics(int pixel_size) const;
    const GlyphInfo& Glyph(char32_t codepoint, int pixel_size);
    // Extra advance between two characters, pixels.
    float Kerning(char32_t left, char32_t right, int pixel_size) const;
    const std::vector<std::shared_ptr<CpuTexture>>& Pages() const { return pages_; }

  private:
    struct Face;
    Font();
    GlyphInfo Bake(char32_t codepoint, int pixel_size);
    GlyphInfo BakeBox(int pixel_size);
    // Copies a bitmap whose rows run top to bottom into a page; fills `glyph`'s page and uv.
    void Place(const std::vector<uint8_t>& bitmap, int width, int height, GlyphInfo& glyph);

    std::unique_ptr<Face> face_;
    std::unordered_map<uint64_t, GlyphInfo> glyphs_;     // (pixel size << 32) | codepoint
    mutable std::unordered_map<uint64_t, int> kerning_;  // (left << 32) | right, font units
    std::vector<std::shared_ptr<CpuTexture>> pages_;
    int shelf_x_ = 0;
    int shelf_y_ = 0;
    int shelf_height_ = 0;
};

}  // namespace engine
