// Canvas scaling, anchored rectangles under different windows, grid layouts and
// the order in which widgets draw.

#include "engine/ui/grid_layout.hpp"
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

using engine::UiRect;

// Checks where widgets land and in what order they draw, by laying out small trees and comparing
// screen rectangles, colours and alphas with values worked out by hand. Positions are in pixels
// with y pointing up, while sizes and offsets are given in canvas units and multiplied by the
// canvas scale. Some tests call the layout directly with a window size, others step a frame or
// draw. Rectangles are mostly compared with a small tolerance here, since scales such as 2/3 have
// no exact float.
void ExpectRectNear(const UiRect& actual, const UiRect& expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f);
}

class Layout : public UiTest {};

TEST_F(Layout, TheReferenceResolutionFitsInsideTheWindow) {
    const struct {
        int width, height;
        // The smaller of width / 1080 and height / 1920: 1280x720 gives min(1.185, 0.375) = 0.375.
        // An empty window yields 1 rather than 0.
        float scale;
    } cases[] = {
        {1080, 1920, 1.0f},  {720, 1280, 2.0f / 3.0f},  // the reference's aspect
        {1280, 720, 0.375f},                            // landscape: the height decides
        {2160, 1920, 1.0f},                             // wider than the reference
        {1080, 3840, 1.0f},                             // taller than the reference
        {0, 0, 1.0f},                                   // a minimised window
    };
    auto& canvas = *canvas_->GetComponent<engine::Canvas>();
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(canvas.ScaleFor(c.width, c.height), c.scale) << c.width << "x" << c.height;
    // A reference of 540x960 doubles everything; a side that is not positive
    // falls back to the default's.
    const struct {
        Vec2 reference;
        float scale;
    } references[] = {{{540, 960}, 4.0f / 3.0f}, {{0, 960}, 2.0f / 3.0f}, {{0, -5}, 2.0f / 3.0f}};
    for (const auto& r : references) {
        canvas.ReferenceResolution = r.reference;
        // For {0, 960} the width falls back to 1080, so the scale is min(720 / 1080, 1280 / 960) =
        // 2/3.
        EXPECT_FLOAT_EQ(canvas.ScaleFor(720, 1280), r.scale)
            << r.reference.x << "x" << r.reference.y;
    }
}

TEST_F(Layout, StretchedAndCornerAnchoredRectanglesFollowTheWindow) {
    // A full-screen panel with a 20-unit margin, a 200x100 badge 20 units in from
    // the top-right corner, and a 50x50 dot centred in the badge.
    auto* stretched = Make("Stretched", canvas_)->AddComponent<engine::RectTransform>();
    stretched->AnchorMin = {0, 0};
    stretched->AnchorMax = {1, 1};
    // With the anchors apart, the delta is added to the span between them: 1080 - 40 leaves 1040,
    // which is 20 units free on each side.
    stretched->SizeDelta = {-40, -40};
    engine::Object* badge_object = Make("Badge", canvas_);
    auto* badge = Rect(badge_object, {1, 1}, {-20, -20}, {200, 100});
    // The pivot is the point that the offset places. With it in the badge's own top-right corner,
    // (-20, -20) is the gap between the two corners: 1080 - 20 = 1060 and 1920 - 20 = 1900.
    badge->Pivot = {1, 1};
    auto* dot = Rect(Make("Dot", badge_object), {0.5f, 0.5f}, {0, 0}, {50, 50});
    const struct {
        int width, height;
        UiRect stretched, badge, dot;
    } cases[] = {
        {1080,
         1920,
         {{20, 20}, {1060, 1900}},
         {{860, 1800}, {1060, 1900}},
         {{935, 1825}, {985, 1875}}},
        {720,
         1280,
         {{40.f / 3, 40.f / 3}, {720 - 40.f / 3, 1280 - 40.f / 3}},
         {{720 - 40.f / 3 - 400.f / 3, 1280 - 40.f / 3 - 200.f / 3},
          {720 - 40.f / 3, 1280 - 40.f / 3}},
         {{720 - 40.f / 3 - 200.f / 3 - 50.f / 3, 1280 - 40.f / 3 - 100.f / 3 - 50.f / 3},
          {720 - 40.f / 3 - 200.f / 3 + 50.f / 3, 1280 - 40.f / 3 - 100.f / 3 + 50.f / 3}}},
        // Landscape: scale 0.5625; the stretched panel gets wider, the badge keeps its size.
        {1920,
         1080,
         {{11.25f, 11.25f}, {1908.75f, 1068.75f}},
         {{1908.75f - 112.5f, 1068.75f - 56.25f}, {1908.75f, 1068.75f}},
         {{1908.75f - 56.25f - 14.0625f, 1068.75f - 28.125f - 14.0625f},
          {1908.75f - 56.25f + 14.0625f, 1068.75f - 28.125f + 14.0625f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The same tree is laid out again for each window, so nothing from the previous size may
        // stick. At 1920x1080 the scale is 0.5625: the margin of 20 becomes 11.25 pixels and the
        // badge's width 112.5.
        Ui().Layout(c.width, c.height);
        ExpectRectNear(stretched->ScreenRect(), c.stretched);
        ExpectRectNear(badge->ScreenRect(), c.badge);
        ExpectRectNear(dot->ScreenRect(), c.dot);
        // Sizes read back in canvas units whatever the window.
        EXPECT_NEAR(badge->Size().x, 200.0f, 1e-3f);
        EXPECT_NEAR(badge->Size().y, 100.0f, 1e-3f);
    }
}

TEST_F(Layout, TheFrameLaysOutForTheCurrentScreen) {
    auto* rect = Rect(Make("Box", canvas_), {1, 1}, {0, 0}, {100, 100});
    Step();
    // The box is centred on the window's top-right corner and reaches 50 pixels past it; layout
    // does not push it back inside.
    EXPECT_EQ(rect->ScreenRect(), (UiRect{{1030, 1870}, {1130, 1970}}));
    // No layout call follows: the next frame has to pick up the new size itself. At half scale the
    // centre moves to (540, 960) and the side shrinks to 50.
    engine::Screen::SetSize(540, 960);
    Step();
    EXPECT_EQ(rect->ScreenRect(), (UiRect{{515, 935}, {565, 985}}));
}

TEST_F(Layout, AGridPlacesActiveChildrenRowByRowFromTheTopLeft) {
    const struct {
        const char* name;
        engine::GridConstraint constraint;
        int count;
        int children;
        // For a fixed row count this is children / count rounded up: five children in two rows
        // need three columns, filled as three and then two.
        int columns;
    } cases[] = {
        // (1000 + 10) / (200 + 10) = 4.8: four columns fit.
        {"flexible", engine::GridConstraint::Flexible, 0, 6, 4},
        {"two columns", engine::GridConstraint::FixedColumnCount, 2, 5, 2},
        {"two rows", engine::GridConstraint::FixedRowCount, 2, 5, 3},
        {"one row", engine::GridConstraint::FixedRowCount, 1, 4, 4},
        // Rounding the column count up once added the count first and overflowed.
        {"more rows than an int counts", engine::GridConstraint::FixedRowCount, 2147483647, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Object* parent = Make("Grid", canvas_);
        auto* parent_rect = Rect(parent, {0, 1}, {100, -100}, {1000, 600});
        parent_rect->Pivot = {0, 1};  // top-left corner at (100, 1820)
        auto* grid = parent->AddComponent<engine::GridLayout>();
        grid->CellSize = {200, 100};
        grid->Spacing = {10, 20};
        grid->Constraint = c.constraint;
        grid->ConstraintCount = c.count;
        Make("Hidden", parent)->SetActive(false);  // takes no cell
        // The hidden child gets a rectangle too, so being inactive is the only reason to skip it.
        // As the first child it would shift all the cells by one if it were counted.
        parent->Child(0)->AddComponent<engine::RectTransform>();
        std::vector<engine::RectTransform*> cells;
        for (int i = 0; i < c.children; ++i)
            cells.push_back(Make("Cell", parent)->AddComponent<engine::RectTransform>());
        cells.back()->Pivot = {0, 0};  // the pivot does not move the cell
        Ui().Layout(1080, 1920);
        for (int i = 0; i < c.children; ++i) {
            float left = 100.0f + static_cast<float>(i % c.columns) * 210.0f;
            // A step is cell plus spacing, 210 across and 120 down, and y falls from row to row.
            // With three columns, child 4 sits in column 1 of row 1: left 310, top 1700.
            float top = 1820.0f - static_cast<float>(i / c.columns) * 120.0f;
            ExpectRectNear(cells[i]->ScreenRect(), {{left, top - 100}, {left + 200, top}});
        }
        World().Destroy(parent);
        // Destroyed objects go at the end of a frame, so a step is needed before the next case
        // builds its own grid.
        Step();
    }
}

TEST_F(Layout, ChildrenDrawOverParentsAndLaterSiblingsOverEarlierOnes) {
    engine::Object* low = Make("LowCanvas");
    low->AddComponent<engine::Canvas>()->SortOrder = -1;  // made later, drawn first
    // The red channel serves as a label that tells the panels apart in the vertex data.
    auto colour = [](float r) { return engine::Color{r, 0, 0, 1}; };
    Panel("First", {100, 100}, {50, 50})->Color = colour(0.1f);
    Panel("Child", {10, 10}, {5, 5}, World().FindObject("First"))->Color = colour(0.2f);
    Panel("Second", {100, 100}, {50, 50})->Color = colour(0.3f);
    Panel("Under", {100, 100}, {50, 50}, low)->Color = colour(0.05f);
    const engine::UiDrawData& data = Draw();
    ASSERT_EQ(data.vertices.size(), 16u);
    std::vector<float> order;
    // Each plain panel is a quad, so every fourth vertex starts a new one.
    for (std::size_t i = 0; i < data.vertices.size(); i += 4)
        order.push_back(data.vertices[i].color.r);
    EXPECT_THAT(order, testing::ElementsAre(0.05f, 0.1f, 0.2f, 0.3f));
    // The hit follows the draw order: First, Second and Under all cover this point, and Second is
    // drawn last.
    EXPECT_EQ(Ui().HitTest({100, 100}), World().FindObject("Second"));
    EXPECT_EQ(data.batches.size(), 1u);  // plain colours share one batch
}

TEST_F(Layout, CanvasGroupsMultiplyTheirAlphaDownTheTree) {
    engine::Object* outer = Make("Outer", canvas_);
    outer->AddComponent<engine::CanvasGroup>()->Alpha = 0.5f;
    engine::Object* inner = Make("Inner", outer);
    inner->AddComponent<engine::CanvasGroup>()->Alpha = 0.5f;
    Panel("Deep", {100, 100}, {10, 10}, inner)->Color = {1, 1, 1, 0.8f};
    Panel("Shallow", {100, 100}, {10, 10}, outer);
    auto* off = Make("Off", canvas_)->AddComponent<engine::CanvasGroup>();
    // Zero would make the panel below vanish if the group counted, so the expected 1.0 shows that
    // it is ignored.
    off->Alpha = 0.0f;
    off->SetEnabled(false);  // a disabled group changes nothing
    Panel("Plain", {100, 100}, {10, 10}, &off->GetObject());
    const engine::UiDrawData& data = Draw();
    ASSERT_EQ(data.vertices.size(), 12u);
    // Deep comes first because its group was made before Shallow: 0.8 * 0.5 * 0.5 = 0.2. Shallow
    // has only the outer group above it.
    EXPECT_FLOAT_EQ(data.vertices[0].color.a, 0.2f);
    EXPECT_FLOAT_EQ(data.vertices[4].color.a, 0.5f);
    EXPECT_FLOAT_EQ(data.vertices[8].color.a, 1.0f);
}

}  // namespace
}  // namespace ui_test
