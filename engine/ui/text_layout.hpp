#pragma once
// Lays out UTF-8 text with a font and turns it into glyph quads. Lines break only
// at "\n" (or "\r\n"); nothing is wrapped or cut off, so a text wider than its
// box overflows it. Every other character is placed: a character the font lacks,
// a control character or an ill-formed byte shows as the replacement box. A tab
// advances by four spaces.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/ui_draw_data.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_mesh.hpp"

namespace engine {

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

struct PlacedGlyph {
    char32_t codepoint = 0;  // as decoded (U+FFFD for an ill-formed byte)
    bool replacement = false;
    bool visible = false;  // has a quad (spaces and tabs do not)
    int page = 0;
    UiRect quad;  // screen pixels
    UiRect uv;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // one per character, line breaks excluded
    int line_count = 0;
    Vec2 size{0.0f};  // widest line by the lines' total height, pixels
};

TextLayout LayoutText(Font& font, std::string_view text, float size_px, const UiRect& box,
                      HorizontalAlignment horizontal, VerticalAlignment vertical);
// The same into `out`, keeping its storage: a text laid out every frame allocates
// nothing once its glyphs are baked. Main thread only.
void LayoutText(Font& font, std::string_view text, float size_px, const UiRect& box,
                HorizontalAlignment horizontal, VerticalAlignment vertical, TextLayout& out);
void EmitText(UiMeshBuilder& mesh, const Font& font, const TextLayout& layout, Color color);

// Draws one or more lines whose first line's top-left corner is `position_px`
// (screen pixels), in `font` or the default font: the developer overlay's text.
void AppendText(UiDrawData& out, std::string_view text, Vec2 position_px, float size_px,
                Color color, Font* font = nullptr);

}  // namespace engine
