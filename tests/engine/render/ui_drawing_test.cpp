// The user interface over the world: plain and textured triangles in screen
// pixels from the bottom left, coverage-only textures, clip rectangles,
// texture uploads cached by id and version, and batches that point past their
// arrays skipped.

#include <gmock/gmock.h>

#include "gpu_fixture.hpp"

namespace render_test {
namespace {

using engine::Color;
using engine::CpuTexture;
using engine::UiDrawData;
using engine::Vec2;

constexpr Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};  // no camera: the cleared frame

// A rectangle from `min` to `max` (pixels) with uv 0..1 across it, in one batch.
void AddQuad(UiDrawData& ui, Vec2 min, Vec2 max, Color color,
             std::shared_ptr<const CpuTexture> texture = nullptr) {
    // Indices count from the start of the shared vertex array, so the base is taken before the
    // corners are pushed. A second quad gets first = 4 and the indices 4, 5, 6, 4, 6, 7, with its
    // batch starting at index 6.
    auto first = static_cast<uint32_t>(ui.vertices.size());
    ui.vertices.push_back({{min.x, min.y}, {0, 0}, color});
    ui.vertices.push_back({{max.x, min.y}, {1, 0}, color});
    ui.vertices.push_back({{max.x, max.y}, {1, 1}, color});
    ui.vertices.push_back({{min.x, max.y}, {0, 1}, color});
    auto first_index = static_cast<uint32_t>(ui.indices.size());
    // Two triangles share the diagonal from the bottom left to the top right corner, both
    // counter-clockwise with y up.
    ui.indices.insert(ui.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    engine::UiBatch batch;
    // A null texture makes a plain quad in the vertex colour alone.
    batch.texture = std::move(texture);
    batch.first_index = first_index;
    batch.index_count = 6;
    ui.batches.push_back(batch);
}

// Four texels side by side: full, half, none, full coverage.
std::shared_ptr<CpuTexture> CoverageStrip() {
    auto texture = std::make_shared<CpuTexture>();
    // One byte per texel, so a 4 by 1 strip needs exactly four bytes.
    texture->format = CpuTexture::Format::Alpha8;
    texture->width = 4;
    texture->height = 1;
    texture->pixels = {255, 128, 0, 255};
    return texture;
}

class UiDrawingTest : public GpuTest {};

TEST_F(UiDrawingTest, APlainQuadCoversItsPixelsFromTheBottomLeft) {
    UiDrawData ui;
    // The far edges are exclusive: pixel centres lie at half positions, so the quad covers columns
    // 10 to 49 and rows 20 to 59. The probes below take both extreme corners and the pixels just
    // outside.
    AddQuad(ui, {10, 20}, {50, 60}, {0.2f, 0.8f, 0.4f, 1.0f});
    engine::Image image = Draw(&ui);
    EXPECT_THAT(image.At(10, 20), ColorNear(Color{0.2f, 0.8f, 0.4f, 1}, 0.01f));
    EXPECT_THAT(image.At(49, 59), ColorNear(Color{0.2f, 0.8f, 0.4f, 1}, 0.01f));
    EXPECT_THAT(image.At(9, 20), ColorNear(kBackground, 0.01f));
    EXPECT_THAT(image.At(10, 60), ColorNear(kBackground, 0.01f));
    // With y running down, row 20 would land on kHeight - 1 - 20 = kHeight - 21, so a flipped
    // frame would show the quad's colour here.
    EXPECT_THAT(image.At(10, kHeight - 21), ColorNear(kBackground, 0.01f)) << "y is up";
    EXPECT_EQ(renderer_->DrawCalls(), 1);
}

TEST_F(UiDrawingTest, TranslucentQuadsBlendInDrawOrder) {
    UiDrawData ui;
    AddQuad(ui, {0, 0}, {100, 100}, {1, 0, 0, 1});
    AddQuad(ui, {0, 0}, {100, 100}, {0, 0, 1, 0.25f});
    // Blue at alpha 0.25 over red leaves 1 - 0.25 = 0.75 of the red and adds 0.25 of blue. In the
    // opposite order the opaque red would hide the blue entirely.
    EXPECT_THAT(Draw(&ui).At(50, 50), ColorNear(Color{0.75f, 0, 0.25f, 1}, 0.01f));
}

TEST_F(UiDrawingTest, AnAlpha8TextureGivesCoverageToTheVertexColour) {
    UiDrawData ui;
    // The four texels stretch over 80 pixels, 20 pixels each.
    AddQuad(ui, {0, 0}, {80, 10}, {1.0f, 1.0f, 0.0f, 1.0f}, CoverageStrip());
    engine::Image image = Draw(&ui);
    // Texel centres at 10, 30, 50, 70 px; pixel centres half a pixel off them
    // take 1/40 of the neighbour through linear filtering.
    EXPECT_THAT(image.At(10, 5), ColorNear(Color{1, 1, 0, 1}, 0.03f));
    // Coverage 128 / 255 is about 0.5, so half of the yellow lands on the black background.
    EXPECT_THAT(image.At(30, 5), ColorNear(Color{0.5f, 0.5f, 0, 1}, 0.03f));
    EXPECT_THAT(image.At(50, 5), ColorNear(kBackground, 0.03f));
    EXPECT_THAT(image.At(70, 5), ColorNear(Color{1, 1, 0, 1}, 0.03f));
}

TEST_F(UiDrawingTest, AnRgbaTextureIsMultipliedByTheVertexColourAndRowsRunBottomUp) {
    // The format is left at its default, which the test relies on to be four bytes per texel: 1 by
    // 2 texels take 8 bytes.
    auto texture = std::make_shared<CpuTexture>();
    texture->width = 1;
    texture->height = 2;
    texture->pixels = {255, 0,   0,   255,   // bottom row: red
                       255, 255, 255, 255};  // top row: white
    UiDrawData ui;
    AddQuad(ui, {0, 0}, {20, 40}, {1.0f, 1.0f, 1.0f, 0.5f}, texture);
    engine::Image image = Draw(&ui);
    // The quad is 40 pixels high, so the two texels have their centres at y = 10 and y = 30.
    // Vertex alpha 0.5 over black halves each colour: red becomes 0.5, 0, 0 and white a mid grey.
    EXPECT_THAT(image.At(10, 10), ColorNear(Color{0.5f, 0, 0, 1}, 0.03f));
    EXPECT_THAT(image.At(10, 30), ColorNear(Color{0.5f, 0.5f, 0.5f, 1}, 0.03f));
}

TEST_F(UiDrawingTest, AClippedBatchDrawsOnlyInsideItsRectangle) {
    UiDrawData ui;
    AddQuad(ui, {0, 0}, {kWidth, kHeight}, {1, 1, 1, 1});
    // The clip is set on the batch just added, so these lines must come before the next AddQuad.
    ui.batches.back().clipped = true;
    ui.batches.back().clip_min = {20, 30};
    ui.batches.back().clip_max = {60, 90};
    AddQuad(ui, {0, 0}, {10, 10}, {0, 1, 0, 1});  // after it: unclipped again
    engine::Image image = Draw(&ui);
    // The clip rectangle includes its minimum and excludes its maximum. The first two probes are
    // its extreme inside corners; the other four each lie just beyond one edge, in the order left,
    // bottom, right, top.
    const struct {
        int x, y;
        bool inside;
    } probes[] = {{20, 30, true},  {59, 89, true},  {19, 30, false},
                  {20, 29, false}, {60, 50, false}, {40, 90, false}};
    for (const auto& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        EXPECT_THAT(image.At(probe.x, probe.y),
                    ColorNear(probe.inside ? Color{1, 1, 1, 1} : kBackground, 0.01f));
    }
    // This quad lies wholly outside the earlier clip rectangle, so it shows only if the clip does
    // not carry over to the next batch.
    EXPECT_THAT(image.At(5, 5), ColorNear(Color{0, 1, 0, 1}, 0.01f));
}

TEST_F(UiDrawingTest, TexturesAreUploadedAgainOnlyWhenTheirVersionGrows) {
    auto texture = CoverageStrip();
    UiDrawData ui;
    AddQuad(ui, {0, 0}, {80, 10}, {1, 1, 1, 1}, texture);
    EXPECT_THAT(Draw(&ui).At(50, 5), ColorNear(kBackground, 0.03f));
    // Texel 2 is the one without coverage and spans x = 40 to 60, so the probe at 50 turns white
    // once the new bytes reach the GPU.
    texture->pixels[2] = 255;
    EXPECT_THAT(Draw(&ui).At(50, 5), ColorNear(kBackground, 0.03f))
        << "same version: the cached copy";
    // Whoever edits the pixels has to raise the version, since a change of bytes alone is not
    // noticed.
    ++texture->version;
    EXPECT_THAT(Draw(&ui).At(50, 5), ColorNear(Color{1, 1, 1, 1}, 0.03f));
    EXPECT_EQ(renderer_->CachedTextures(), 1u);

    // The batch shares ownership of the texture with the local pointer, so both are let go. The
    // cached copy is gone after the next Draw.
    ui.Clear();
    texture.reset();
    Draw(&ui);
    EXPECT_EQ(renderer_->CachedTextures(), 0u) << "the texture is gone, and so is its copy";
}

TEST_F(UiDrawingTest, BatchesPointingPastTheirArraysAreSkipped) {
    auto short_texture = CoverageStrip();
    short_texture->pixels.pop_back();  // 3 bytes for 4 texels
    // Each case spoils the first of two quads. The arrays hold 12 indices and 8 vertices, so a
    // count of 600 and an index of 4000 both point far past the end. The lambdas capture nothing
    // and so convert to plain function pointers.
    const struct {
        const char* what;
        void (*spoil)(UiDrawData&, std::shared_ptr<CpuTexture>);
    } cases[] = {
        {"indices past the end", [](UiDrawData& ui, auto) { ui.batches[0].index_count = 600; }},
        {"an index past the vertices", [](UiDrawData& ui, auto) { ui.indices[2] = 4000; }},
        {"texture pixels that do not fill it",
         [](UiDrawData& ui, std::shared_ptr<CpuTexture> t) { ui.batches[0].texture = t; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiDrawData ui;
        AddQuad(ui, {0, 0}, {40, 40}, {1, 0, 0, 1});
        AddQuad(ui, {50, 0}, {90, 40}, {0, 1, 0, 1});
        c.spoil(ui, short_texture);
        engine::Image image = Draw(&ui);
        EXPECT_THAT(image.At(20, 20), ColorNear(kBackground, 0.01f));
        EXPECT_THAT(image.At(70, 20), ColorNear(Color{0, 1, 0, 1}, 0.01f)) << "the next one draws";
        // A skipped batch does not count as a draw call; the one counted is the intact second
        // quad.
        EXPECT_EQ(renderer_->DrawCalls(), 1);
    }
}

}  // namespace
}  // namespace render_test
