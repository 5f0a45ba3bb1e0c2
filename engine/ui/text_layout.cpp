/*
 * Turns a UTF-8 string into glyph quads in two passes. PlaceAlongLines first runs a pen from x = 0
 * over the decoded characters, storing quads relative to the pen and a range and width for each
 * line. LayoutText then knows the widths and the line count, so it can align the lines in the box
 * and shift the quads to screen pixels. EmitText sends the visible quads to a mesh builder. The
 * passes share one scratch store, so LayoutText must not run on two threads at once.
 */
#include "engine/ui/text_layout.hpp"

#include <cmath>

#include "engine/ui/utf8.hpp"

namespace engine {
namespace {

constexpr int kTabSpaces = 4;

// A half-open range of glyphs, with line breaks left out: "ab\n\nc" gives [0, 2), [2, 2) and [2,
// 3).
struct Line {
    std::size_t first = 0;  // index into the glyph list
    std::size_t end = 0;
    float width = 0.0f;
};

// Places each glyph on its line with the pen starting at 0, and fills `lines`.
void PlaceAlongLines(Font& font, const std::u32string& text, int pixel_size,
                     std::vector<PlacedGlyph>& glyphs, std::vector<float>& pen_x,
                     std::vector<Line>& lines) {
    // Even empty text has one line, so LayoutText can subtract 1 from the line count without
    // wrapping around.
    lines.assign(1, Line{});
    float pen = 0.0f;
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Dropped so that "\r\n" counts as one break; a lone "\r" falls through and is placed like
        // other characters.
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
        if (c == U'\n') {
            lines.back().end = glyphs.size();
            lines.back().width = pen;
            lines.push_back({glyphs.size(), glyphs.size(), 0.0f});
            pen = 0.0f;
            previous = 0;
            continue;
        }
        bool tab = c == U'\t';
        const GlyphInfo& info = font.Glyph(tab ? U' ' : c, pixel_size);
        // `previous` is 0 at the start of a line and after a replacement box, so kerning is not
        // applied across either.
        if (previous && !info.replacement) pen += font.Kerning(previous, c, pixel_size);
        PlacedGlyph placed;
        placed.codepoint = c;
        placed.replacement = info.replacement && !tab;
        placed.visible = info.visible && !tab;
        placed.page = info.page;
        placed.uv = info.uv;
        // Relative to the pen on the baseline until LayoutText adds the final position.
        placed.quad = {info.offset, info.offset + info.size};
        glyphs.push_back(placed);
        // Only the stored copy is rounded; the pen keeps its fraction so that errors do not add
        // up. Advances of 10.4 give 0, 10, 21, where rounding the pen itself would give 0, 10, 20.
        pen_x.push_back(std::round(pen));
        pen += info.advance * (tab ? kTabSpaces : 1);
        previous = info.replacement ? 0 : c;
    }
    lines.back().end = glyphs.size();
    lines.back().width = pen;
}

// Working storage of LayoutText, kept from call to call (the interface is laid
// out on the main thread only): texts drawn every frame allocate nothing.
struct LayoutScratch {
    std::u32string text;
    std::vector<float> pen_x;
    std::vector<Line> lines;
};

LayoutScratch& Scratch() {
    static LayoutScratch scratch;
    return scratch;
}

float LineStart(const UiRect& box, float width, HorizontalAlignment alignment) {
    switch (alignment) {
        case HorizontalAlignment::Center:
            return std::round(box.Center().x - 0.5f * width);
        case HorizontalAlignment::Right:
            return std::round(box.max.x - width);
        case HorizontalAlignment::Left:
            break;
    }
    return std::round(box.min.x);
}

// The y of the block's top edge, from which the lines go down. With a box from 0 to 100 and a
// height of 40 this is 100 for Top, 70 for Middle and 40 for Bottom.
float BlockTop(const UiRect& box, float height, VerticalAlignment alignment) {
    switch (alignment) {
        case VerticalAlignment::Middle:
            return std::round(box.Center().y + 0.5f * height);
        case VerticalAlignment::Bottom:
            return std::round(box.min.y + height);
        case VerticalAlignment::Top:
            break;
    }
    return std::round(box.max.y);
}

}  // namespace

TextLayout LayoutText(Font& font, std::string_view text, float size_px, const UiRect& box,
                      HorizontalAlignment horizontal, VerticalAlignment vertical) {
    TextLayout layout;
    LayoutText(font, text, size_px, box, horizontal, vertical, layout);
    return layout;
}

void LayoutText(Font& font, std::string_view text, float size_px, const UiRect& box,
                HorizontalAlignment horizontal, VerticalAlignment vertical, TextLayout& layout) {
    layout.glyphs.clear();
    layout.size = Vec2{0.0f};
    int pixel_size = Font::PixelSize(size_px);
    FontMetrics metrics = font.Metrics(pixel_size);
    LayoutScratch& scratch = Scratch();
    std::vector<float>& pen_x = scratch.pen_x;
    std::vector<Line>& lines = scratch.lines;
    // Runs parallel to layout.glyphs, so both must be empty before PlaceAlongLines appends to
    // them.
    pen_x.clear();
    DecodeUtf8(text, scratch.text);
    PlaceAlongLines(font, scratch.text, pixel_size, layout.glyphs, pen_x, lines);
    layout.line_count = static_cast<int>(lines.size());
    // Baselines lie line_height apart, with one ascent above the first and one descent below the
    // last: three lines with 20, 15 and 5 give 40 + 15 + 5 = 60.
    float height = metrics.line_height * static_cast<float>(lines.size() - 1) + metrics.ascent +
                   metrics.descent;
    float baseline = BlockTop(box, height, vertical) - metrics.ascent;
    for (const Line& line : lines) {
        float start = LineStart(box, line.width, horizontal);
        for (std::size_t i = line.first; i < line.end; ++i) {
            Vec2 pen{start + pen_x[i], baseline};
            layout.glyphs[i].quad = {pen + layout.glyphs[i].quad.min,
                                     pen + layout.glyphs[i].quad.max};
        }
        layout.size.x = std::max(layout.size.x, line.width);
        baseline -= metrics.line_height;
    }
    layout.size.y = height;
}

// Glyphs carry page numbers of the font they were laid out with, so `font` must be that same font.
// The texture is set only when the page changes, and invisible glyphs are skipped before that
// check.
void EmitText(UiMeshBuilder& mesh, const Font& font, const TextLayout& layout, Color color) {
    int page = -1;
    for (const PlacedGlyph& glyph : layout.glyphs) {
        if (!glyph.visible) continue;
        if (glyph.page != page) {
            page = glyph.page;
            mesh.SetTexture(font.Pages()[static_cast<std::size_t>(page)]);
        }
        mesh.AddQuad(glyph.quad, glyph.uv, color);
    }
}

void AppendText(UiDrawData& out, std::string_view text, Vec2 position_px, float size_px,
                Color color, Font* font) {
    // Holds the default font alive until the quads are emitted.
    std::shared_ptr<Font> fallback;
    if (!font) {
        fallback = Font::Default();
        font = fallback.get();
    }
    // A box of no size: Left and Top read only its min.x and max.y, which are the wanted corner.
    TextLayout layout = LayoutText(*font, text, size_px, {position_px, position_px},
                                   HorizontalAlignment::Left, VerticalAlignment::Top);
    UiMeshBuilder mesh(out);
    EmitText(mesh, *font, layout, color);
}

}  // namespace engine
