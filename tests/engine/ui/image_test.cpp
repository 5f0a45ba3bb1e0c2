// Image geometry: partial fills, generated shapes, fill clamping, textures.

#include <limits>
#include <numbers>

#include "ui_fixture.hpp"

namespace ui_test {
namespace {

// Measures the triangles an image emits instead of listing them: a geometry case sets fields on
// the image, builds the draw data and compares total area, and for partial fills also vertex
// bounds and texture coordinates, with values worked out by hand. The shared 200x100 bar covers
// 20000 square pixels, so a fill of 0.25 must give 5000. Loops reuse one image, so each case has
// to write the fields it varies. The last tests use small panels instead and look at batches and
// vertex counts.
class ImageGeometry : public UiTest {
  protected:
    // A 200x100 image with its bottom-left corner at (100, 100).
    engine::Image* Bar() { return Panel("Bar", {200, 150}, {200, 100}); }
};

TEST_F(ImageGeometry, APartialFillCoversItsShareOfTheRectangle) {
    using engine::FillMethod;
    const struct {
        const char* name;
        FillMethod method;
        float amount;
        float area;
        engine::UiRect bounds;  // of the emitted vertices
    } cases[] = {
        {"left half", FillMethod::Horizontal, 0.5f, 10000, {{100, 100}, {200, 200}}},
        {"a tenth", FillMethod::Horizontal, 0.1f, 2000, {{100, 100}, {120, 200}}},
        {"full", FillMethod::Horizontal, 1.0f, 20000, {{100, 100}, {300, 200}}},
        // Radial: clockwise from twelve o'clock around the centre (200, 150).
        {"right half", FillMethod::Radial, 0.5f, 10000, {{200, 100}, {300, 200}}},
        {"top-right quarter", FillMethod::Radial, 0.25f, 5000, {{200, 150}, {300, 200}}},
        {"to the corner", FillMethod::Radial, 0.125f, 2500, {{200, 150}, {300, 200}}},
        {"three quarters", FillMethod::Radial, 0.75f, 15000, {{100, 100}, {300, 200}}},
    };
    engine::Image* image = Bar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image->Fill = c.method;
        image->FillAmount = c.amount;
        const engine::UiDrawData& data = Draw();
        // A radial fill turns in the stretched space of the rectangle, not by true angles: an
        // eighth of a turn reaches the corner (300, 200), and that triangle has 100 * 50 / 2 =
        // 2500, an eighth of 20000. A true 45 degrees would stop at (250, 200) with only 1250.
        EXPECT_NEAR(TriangleArea(data), c.area, 0.5f);
        // Area and bounds are both needed: a quarter and an eighth of a turn share the same
        // bounds, and three quarters reach as far as the full image.
        engine::UiRect bounds = VertexBounds(data);
        EXPECT_NEAR(bounds.min.x, c.bounds.min.x, 1e-3f);
        EXPECT_NEAR(bounds.min.y, c.bounds.min.y, 1e-3f);
        EXPECT_NEAR(bounds.max.x, c.bounds.max.x, 1e-3f);
        EXPECT_NEAR(bounds.max.y, c.bounds.max.y, 1e-3f);
        // Texture coordinates follow the position, so a filled picture is cut, not squeezed.
        for (const engine::UiVertex& v : data.vertices) {
            // A tenth filled ends at x = 120, where u must be 0.1; a squeezed picture would have 1
            // there.
            EXPECT_NEAR(v.uv.x, (v.position.x - 100.0f) / 200.0f, 1e-5f);
            EXPECT_NEAR(v.uv.y, (v.position.y - 100.0f) / 100.0f, 1e-5f);
        }
    }
}

TEST_F(ImageGeometry, FillAmountsAreClampedToZeroToOne) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float given;
        float shown;
    } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f},
                 {1.7f, 1.0f},  {inf, 1.0f},  {-inf, 0.0f},   {std::nanf(""), 0.0f}};
    engine::Image* image = Bar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        image->FillAmount = c.given;  // as data or code may set it
        // Direct assignment bypasses the setter, so reading and drawing have to clamp for
        // themselves.
        EXPECT_FLOAT_EQ(image->ClampedFillAmount(), c.shown);
        EXPECT_NEAR(TriangleArea(Draw()), 20000.0f * c.shown, 0.5f);
        image->SetFillAmount(c.given);
        // The setter clamps before it stores: 1.7 is kept as 1. NaN fails every ordered
        // comparison, so it is a case of its own and must come out as 0.
        EXPECT_FLOAT_EQ(image->FillAmount, c.shown);
    }
    // An empty fill emits nothing at all, not degenerate triangles.
    image->FillAmount = 0.0f;
    EXPECT_TRUE(Draw().Empty());
}

TEST_F(ImageGeometry, GeneratedShapesHaveTheirArea) {
    constexpr float kPi = std::numbers::pi_v<float>;
    const struct {
        const char* name;
        engine::ImageShape shape;
        float corner_radius;
        engine::FillMethod method;
        float amount;
        float area;
    } cases[] = {
        {"ellipse", engine::ImageShape::Circle, 0, engine::FillMethod::Horizontal, 1,
         kPi * 100 * 50},
        {"half an ellipse", engine::ImageShape::Circle, 0, engine::FillMethod::Radial, 0.5f,
         kPi * 100 * 50 / 2},
        {"rounded corners", engine::ImageShape::RoundedRectangle, 20,
         engine::FillMethod::Horizontal, 1, 20000 - (4 - kPi) * 400},
        // A radius past half the shorter side is cut down to it: a stadium.
        {"stadium", engine::ImageShape::RoundedRectangle, 1000, engine::FillMethod::Horizontal, 1,
         100 * 100 + kPi * 50 * 50},
        {"no radius", engine::ImageShape::RoundedRectangle, 0, engine::FillMethod::Horizontal, 1,
         20000},
    };
    engine::Image* image = Bar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image->Shape = c.shape;
        image->CornerRadius = c.corner_radius;
        image->Fill = c.method;
        image->FillAmount = c.amount;
        // Triangles only approximate a curve, hence the 0.5% tolerance. It is still tight enough
        // for the rounded corners: they remove (4 - pi) * 400, about 343, while the tolerance
        // there is about 98, so square corners would fail.
        EXPECT_NEAR(TriangleArea(Draw()), c.area, c.area * 0.005f);
    }
}

TEST_F(ImageGeometry, CornerRadiiAreInCanvasUnits) {
    engine::Image* image = Bar();
    image->Shape = engine::ImageShape::RoundedRectangle;
    image->CornerRadius = 50;  // a stadium at any scale
    Ui().Build(540, 960);      // half scale: a 100x50 image
    constexpr float kPi = std::numbers::pi_v<float>;
    // The radius of 50 units becomes 25 pixels: a 50x50 square between two half discs, about 4463
    // in all.
    EXPECT_NEAR(TriangleArea(Ui().DrawData()), 50 * 50 + kPi * 25 * 25, 20.0f);
}

TEST_F(ImageGeometry, BatchesSplitOnlyWhereTheTextureChanges) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->Texture = std::make_shared<engine::CpuTexture>();
    Panel("A", {100, 100}, {10, 10});
    Panel("B", {100, 100}, {10, 10});
    Panel("Pictured", {100, 100}, {10, 10})->Sprite = sprite;
    Panel("C", {100, 100}, {10, 10});
    const engine::UiDrawData& data = Draw();
    ASSERT_EQ(data.batches.size(), 3u);
    EXPECT_EQ(data.batches[0].texture, nullptr);
    EXPECT_EQ(data.batches[0].index_count, 12u);
    EXPECT_EQ(data.batches[1].texture, sprite->Texture);
    // A and B are quads of six indices each, so the picture starts at 12. C cannot join their
    // batch although its texture matches, because it has to be drawn after the picture.
    EXPECT_EQ(data.batches[1].first_index, 12u);
    EXPECT_EQ(data.batches[2].texture, nullptr);
    EXPECT_EQ(data.batches[2].first_index + data.batches[2].index_count, data.indices.size());
}

TEST_F(ImageGeometry, DisabledAndInactiveImagesDrawNothing) {
    Panel("Off", {100, 100}, {10, 10})->SetEnabled(false);
    Panel("Hidden", {100, 100}, {10, 10})->GetObject().SetActive(false);
    Panel("Shown", {100, 100}, {10, 10});
    EXPECT_EQ(Draw().vertices.size(), 4u);
}

}  // namespace
}  // namespace ui_test
