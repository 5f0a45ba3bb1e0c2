// Text: UTF-8 decoding, glyph placement and alignment, the replacement box, a
// missing font, the atlas pages and the overlay helper.

#include "engine/ui/text_layout.hpp"
#include "engine/ui/utf8.hpp"
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

using engine::HorizontalAlignment;
using engine::VerticalAlignment;

// A sequence that breaks off gives one replacement for the part that was still valid, and decoding
// goes on at the byte that broke it.
TEST(Utf8, WellFormedTextDecodesAndEachBadSubpartBecomesOneReplacement) {
    const char32_t R = 0xFFFD;
    // E2 82 is a valid start, so it gives one replacement. C0 never leads and AF is then stray,
    // which makes two. E0 must be followed by A0 to BF, ED by 80 to 9F and F4 by 80 to 8F; in the
    // overlong, surrogate and past-the-end cases the second byte breaks that rule, so each byte is
    // replaced by itself. The text with a zero byte is built with an explicit length, as it would
    // otherwise end at the zero.
    const struct {
        const char* name;
        std::string text;
        std::u32string expected;
    } cases[] = {
        {"ascii", "abc", U"abc"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         U"\u00E9\u20AC\U0001F600"},
        {"a stray continuation byte", "a\x80z", {U'a', R, U'z'}},
        {"a byte that never leads", "a\xFFz", {U'a', R, U'z'}},
        {"cut short", "\xE2\x82", {R}},
        {"cut short before ascii", "\xF0\x9F\x98z", {R, U'z'}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"a surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"the last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"a zero byte is kept", std::string("a\0b", 3), {U'a', 0, U'b'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::DecodeUtf8(c.text), c.expected) << c.name;
}

// Lays text out at 40 pixels in a fixed box. The fixture's own name and its Font() method hide the
// engine's types of those names, hence the engine:: prefixes inside it.
class TextLayout : public UiTest {
  protected:
    engine::Font& Font() { return *engine::Font::Default(); }
    engine::TextLayout Lay(std::string_view text, HorizontalAlignment h = HorizontalAlignment::Left,
                           VerticalAlignment v = VerticalAlignment::Top) {
        return engine::LayoutText(Font(), text, 40.0f, box_, h, v);
    }
    // Takes a plain function pointer, so the lambdas passed in cannot capture anything.
    static int Count(const engine::TextLayout& layout, bool (*test)(const engine::PlacedGlyph&)) {
        return static_cast<int>(std::count_if(layout.glyphs.begin(), layout.glyphs.end(), test));
    }
    // The box around the visible glyphs. It starts inside out so that the first quad sets both
    // corners; a layout without ink returns that inverted box.
    static engine::UiRect InkBounds(const engine::TextLayout& layout) {
        engine::UiRect bounds{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (const auto& g : layout.glyphs)
            if (g.visible) {
                bounds.min = glm::min(bounds.min, g.quad.min);
                bounds.max = glm::max(bounds.max, g.quad.max);
            }
        return bounds;
    }
    // 400 wide and 200 high with y pointing up, so the top edge is y = 300. The alignment test
    // builds its expected shifts from these sizes.
    engine::UiRect box_{{100, 100}, {500, 300}};
};

// Look here first when other tests of this fixture fail: without a face, letters turn into
// replacement boxes and checks on real glyphs no longer hold.
TEST_F(TextLayout, TheDefaultFontIsInstalled) {
    EXPECT_TRUE(Font().HasFace()) << "fonts-dejavu-core is one of scripts/install-deps";
}

TEST_F(TextLayout, EveryCharacterIsPlacedAndOnlyInkGetsAQuad) {
    auto layout = Lay("H\xC3\xA9llo w\xC3\xB6rld");  // "Héllo wörld"
    // Counts characters, not bytes: the text is 13 bytes long, and the space has an entry although
    // it is not visible.
    EXPECT_EQ(layout.glyphs.size(), 11u);
    EXPECT_EQ(Count(layout, [](const auto& g) { return g.visible; }), 10);
    EXPECT_EQ(Count(layout, [](const auto& g) { return g.replacement; }), 0);
    EXPECT_EQ(layout.glyphs[1].codepoint, U'\u00E9');
    // The space is compared too, so a glyph without ink still needs a quad at its place in the
    // line.
    for (std::size_t i = 1; i < layout.glyphs.size(); ++i)
        EXPECT_GE(layout.glyphs[i].quad.min.x, layout.glyphs[i - 1].quad.min.x) << i;
    EXPECT_EQ(layout.line_count, 1);
}

// The literal is split because a \x escape takes in as many hex digits as follow it, and the
// letters b and c are hex digits.
TEST_F(TextLayout, WhatTheFontLacksShowsAsTheReplacementBox) {
    // A private-use character of plane 16, a control character and a bad byte.
    auto layout =
        Lay("a\xF4\x8F\xBF\xBD"
            "b\x01"
            "c\xFF");
    ASSERT_EQ(layout.glyphs.size(), 6u);
    // Letters and unshowable characters alternate. The bad byte at the end is replaced by the
    // decoder, the other two because the font has no glyph to show for them.
    const bool replaced[] = {false, true, false, true, false, true};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(layout.glyphs[i].replacement, replaced[i]) << i;
        EXPECT_TRUE(layout.glyphs[i].visible) << i;
    }
    // One box for all of them, the same size as a letter's cell, not a blank.
    EXPECT_EQ(layout.glyphs[1].uv, layout.glyphs[3].uv);
    EXPECT_GT(layout.glyphs[1].quad.Width(), 5.0f);
    EXPECT_GT(layout.glyphs[1].quad.Height(), 10.0f);
}

TEST_F(TextLayout, AlignmentMovesTheBlockInsideItsBox) {
    auto left_top = Lay("Ready?");
    engine::UiRect ink = InkBounds(left_top);
    // The size of the whole block, not of its ink; alignment shares out the space the block leaves
    // free.
    float width = left_top.size.x;
    float height = left_top.size.y;
    EXPECT_NEAR(ink.min.x, 100.0f, 4.0f);  // the first letter's side bearing
    EXPECT_LE(ink.max.y, 300.0f);
    // The ink's top may lie at most 16 pixels below the box's top edge, so between 284 and 300.
    EXPECT_GT(ink.max.y, 300.0f - 0.4f * 40.0f);
    // Centre and middle move by half the free space, right and bottom by all of it. A block 120
    // wide would shift by 140 or 280. Vertical shifts are negative because down is toward smaller
    // y.
    const struct {
        HorizontalAlignment h;
        VerticalAlignment v;
        Vec2 shift;  // from left-top
    } cases[] = {
        {HorizontalAlignment::Center, VerticalAlignment::Top, {(400 - width) / 2, 0}},
        {HorizontalAlignment::Right, VerticalAlignment::Top, {400 - width, 0}},
        {HorizontalAlignment::Left, VerticalAlignment::Middle, {0, -(200 - height) / 2}},
        {HorizontalAlignment::Right, VerticalAlignment::Bottom, {400 - width, -(200 - height)}},
    };
    for (const auto& c : cases) {
        auto layout = Lay("Ready?", c.h, c.v);
        engine::UiRect moved = InkBounds(layout);
        // Both positions are rounded to whole pixels, so their difference can be off by up to one.
        EXPECT_NEAR(moved.min.x - ink.min.x, c.shift.x, 1.0f) << int(c.h) << int(c.v);
        EXPECT_NEAR(moved.max.y - ink.max.y, c.shift.y, 1.0f) << int(c.h) << int(c.v);
        // Glyphs land on whole pixels, so text stays crisp.
        EXPECT_EQ(moved.min.x, std::round(moved.min.x));
    }
}

TEST_F(TextLayout, LinesBreakAtNewlinesOnly) {
    // Asked for at the size Lay() uses, so that the line height compares with the distance
    // measured below.
    engine::FontMetrics metrics = Font().Metrics(40);
    auto one = Lay("A\nB");
    auto crlf = Lay("A\r\nB");
    ASSERT_EQ(one.glyphs.size(), 2u);
    EXPECT_EQ(one.line_count, 2);
    EXPECT_EQ(crlf.glyphs.size(), 2u);
    EXPECT_EQ(crlf.line_count, 2);
    // First line minus second is positive because y points up. Both letters stand on the baseline,
    // so their bottom edges are one line apart.
    EXPECT_NEAR(one.glyphs[0].quad.min.y - one.glyphs[1].quad.min.y, metrics.line_height, 1.0f);
    // Exact equality: the carriage return neither makes a glyph nor moves the next line.
    EXPECT_EQ(one.glyphs[1].quad, crlf.glyphs[1].quad);
    // A tab is four spaces wide and has no ink; a long line is not wrapped.
    auto tab = Lay("a\tb");
    auto spaces = Lay("a    b");
    EXPECT_FALSE(tab.glyphs[1].visible);
    // The tab is one glyph, so b is at index 2 there and at index 5 after four spaces.
    EXPECT_NEAR(tab.glyphs[2].quad.min.x, spaces.glyphs[5].quad.min.x, 1.0f);
    EXPECT_EQ(Lay(std::string(200, 'w')).line_count, 1);
}

TEST_F(TextLayout, AMissingFontIsOneClearErrorAndTextStillShows) {
    std::string error;
    // An unknown family still gives a font object, one without a face, along with the error.
    // FromFile below returns null instead, so its callers have to check.
    auto font = engine::Font::LoadFamily("No Such Family 7f3a", error);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->HasFace());
    EXPECT_THAT(error, testing::HasSubstr("\"No Such Family 7f3a\" is not installed"));
    auto layout = engine::LayoutText(*font, "Go !", 40.0f, box_, HorizontalAlignment::Left,
                                     VerticalAlignment::Top);
    ASSERT_EQ(layout.glyphs.size(), 4u);
    EXPECT_TRUE(layout.glyphs[0].replacement && layout.glyphs[1].replacement &&
                layout.glyphs[3].replacement);
    EXPECT_FALSE(layout.glyphs[2].visible);  // a space stays a space
    std::string file_error;
    EXPECT_EQ(engine::Font::FromFile("/no/such/font.ttf", file_error), nullptr);
    EXPECT_THAT(file_error, testing::HasSubstr("/no/such/font.ttf"));
    // A text widget drawn with it emits its boxes.
    Ui().SetFont(font);
    engine::Object* label = Make("Label", canvas_);
    Rect(label, {0.5f, 0.5f}, {0, 0}, {400, 100});
    label->AddComponent<engine::Text>()->Content = "abc";
    // Three boxes of two triangles each: 3 * 6 indices.
    EXPECT_EQ(Draw().indices.size(), 18u);
}

TEST_F(TextLayout, AFullAtlasPageOpensAnotherAndKeepsWhatWasBaked) {
    auto font = engine::Font::Default();
    // Kept as a value, so it can be compared after more glyphs and pages have been added.
    const engine::GlyphInfo first = font->Glyph(U'A', 390);
    // 58 code points, the letters and the six signs between Z and a, too many at this size for one
    // page.
    for (char32_t c = U'A'; c <= U'z'; ++c)
        font->Glyph(c, 390);
    EXPECT_GT(font->Pages().size(), 1u);
    // Text already laid out refers to glyphs by page and uv, so a new page must not move what was
    // baked earlier.
    EXPECT_EQ(font->Glyph(U'A', 390).uv, first.uv);
    EXPECT_EQ(font->Glyph(U'A', 390).page, first.page);
    // Sizes are whole pixels within the supported range.
    EXPECT_EQ(engine::Font::PixelSize(12.4f), 12);
    EXPECT_EQ(engine::Font::PixelSize(0.0f), engine::kMinGlyphPixels);
    // 1e30 does not fit an int and NaN compares false with everything, yet both must end at a
    // limit of the range.
    EXPECT_EQ(engine::Font::PixelSize(1e30f), engine::kMaxGlyphPixels);
    EXPECT_EQ(engine::Font::PixelSize(std::nanf("")), engine::kMinGlyphPixels);
}

TEST_F(TextLayout, TheTextWidgetScalesWithTheCanvasAndHidesWhenDisabled) {
    engine::Object* label = Make("Label", canvas_);
    Rect(label, {0.5f, 0.5f}, {0, 0}, {800, 200});
    auto* text = label->AddComponent<engine::Text>();
    text->Content = "Level 3";
    text->Color = {1, 0.5f, 0, 1};
    const engine::UiDrawData& full = Draw();
    ASSERT_EQ(full.indices.size(), 36u);  // six letters with ink
    // All glyphs come from one atlas page, so a single batch is enough.
    ASSERT_EQ(full.batches.size(), 1u);
    EXPECT_EQ(full.batches[0].texture->format, engine::CpuTexture::Format::Alpha8);
    EXPECT_EQ(full.vertices[0].color, text->Color);
    // Measured before the next Build, because `full` is only a reference to the draw data and that
    // call may refill it.
    float full_height = VertexBounds(full).Size().y;
    float half_height = VertexBounds(Ui().Build(540, 960)).Size().y;
    // The half-size screen gets glyphs of a smaller pixel size, not shrunken ones, so rounding
    // allows a small difference.
    EXPECT_NEAR(half_height, full_height / 2, 2.0f);
    EXPECT_EQ(Ui().HitTest({540, 960}), nullptr);  // texts do not take the pointer by default
    text->SetEnabled(false);
    // The label is the only widget with anything to draw, so disabling its text leaves no geometry
    // at all.
    EXPECT_TRUE(Draw().Empty());
}

TEST_F(TextLayout, OverlayLinesStartAtTheGivenTopLeftCorner) {
    engine::UiDrawData data;
    engine::AppendText(data, "fps 60\nobjects 12", {10, 700}, 16.0f, {1, 1, 0, 1});
    // Five inked characters in the first line and nine in the second, six indices each; the spaces
    // and the newline add none.
    EXPECT_EQ(data.indices.size(), 6u * 14u);
    engine::UiRect bounds = VertexBounds(data);
    EXPECT_GE(bounds.min.x, 10.0f);
    EXPECT_LT(bounds.min.x, 13.0f);
    EXPECT_LE(bounds.max.y, 700.0f);
    EXPECT_GT(bounds.max.y, 700.0f - 8.0f);
    // The text reaches more than one font size below its top, which a single line would not do
    // here.
    EXPECT_LT(bounds.min.y, 700.0f - 16.0f);  // two lines
    // Appending keeps what was there.
    engine::AppendText(data, "x", {10, 600}, 16.0f, {1, 1, 1, 1});
    EXPECT_EQ(data.indices.size(), 6u * 15u);
    // The added text uses the same texture, so it extends the existing batch.
    EXPECT_EQ(data.batches.size(), 1u);
}

}  // namespace
}  // namespace ui_test
