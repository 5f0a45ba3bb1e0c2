// The shop's carousel, driven by pointer events as a finger drives it: where a
// drag or a flick comes to rest, the glide in its fixed time, the ends, and the
// taps the glide holds back.

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "engine/ui/canvas.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/scroll_view.hpp"
#include "game/ui/shop_scroll_view.hpp"
#include "game_ui_fixture.hpp"

namespace game_test {
namespace {

using UI::Shop::ShopScrollView;

constexpr float kCell = 1000.0f;                 // canvas units; one canvas unit is one pixel here
constexpr engine::Vec2 kCentre{540.0f, 960.0f};  // the carousel's middle on the screen

// A carousel one cell wide with five pages, the first with a button on it.
class ShopScrollViewTest : public GameUiWorld {
  protected:
    ShopScrollView& Build(int32_t start_index = 0, int pages = 5) {
        if (canvas_) {  // a fresh carousel for each case
            World().Destroy(canvas_);
            Step();
        }
        engine::Object* canvas = canvas_ = MakeCanvas();
        engine::Object* view = Make("Carousel", canvas);
        auto* rect = view->AddComponent<engine::RectTransform>();
        rect->AnchorMin = rect->AnchorMax = {0, 0};
        rect->AnchoredPosition = kCentre;
        rect->SizeDelta = {kCell, 400};
        view->AddComponent<engine::Image>()->Color = {0, 0, 0, 0};
        engine::Object* content_object = Make("Content", view);
        content_ = content_object->AddComponent<engine::RectTransform>();
        content_->AnchorMin = {0, 0};
        content_->AnchorMax = {0, 1};
        content_->Pivot = {0, 0.5f};
        content_->SizeDelta = {0, 0};
        auto* grid = content_object->AddComponent<engine::GridLayout>();
        grid->CellSize = {kCell, 400};
        grid->Constraint = engine::GridConstraint::FixedRowCount;
        grid->ConstraintCount = 1;
        for (int i = 0; i < pages; ++i) {
            engine::Object* page = Make("Page", content_object);
            page->AddComponent<engine::RectTransform>();
            page->AddComponent<engine::GridLayout>();
        }
        Make("Not a page", content_object)->AddComponent<engine::RectTransform>();
        engine::Object* page1 = content_object->Child(0);
        tile_ = MakeButton("Tile", page1, {0, 0}, {400, 300});
        tile_->GetComponent<engine::Button>()->Clicked().Add([this] { ++taps_; });
        auto* scroll = view->AddComponent<engine::ScrollView>();
        scroll->Content = content_;
        scroll->Inertia = false;
        view->AddComponent<engine::CanvasGroup>();
        view->SetActive(false);  // created, as a loaded one is, with its fields set
        auto* carousel = view->AddComponent<ShopScrollView>();
        carousel->startIndex = start_index;
        view->SetActive(true);
        carousel->OnSnapEvent->Add(
            [this](ShopScrollView*, int32_t index) { snaps_.push_back(index); });
        Step();
        return *carousel;
    }

    // Presses at the middle, moves by `steps` (pixels per frame, one frame
    // each) and releases where the last step ended.
    void Drag(const std::vector<float>& steps) {
        auto& pointer = engine::PointerInput::Of(World());
        engine::Vec2 at = kCentre;
        pointer.QueueNow(engine::PointerAction::Down, at);
        Step();
        for (float dx : steps) {
            at.x += dx;
            pointer.QueueNow(engine::PointerAction::Move, at);
            Step();
        }
        pointer.QueueNow(engine::PointerAction::Up, at);
        Step();
    }
    // A slow drag: 5 pixels a frame (0.3 pixels per millisecond).
    void SlowDrag(float pixels) {
        std::vector<float> steps;
        float left = std::fabs(pixels);
        for (; left > 5.0f; left -= 5.0f)
            steps.push_back(std::copysign(5.0f, pixels));
        steps.push_back(std::copysign(left, pixels));
        Drag(steps);
    }

    float ContentX() const { return content_->AnchoredPosition.x; }

    engine::Object* canvas_ = nullptr;
    engine::RectTransform* content_ = nullptr;
    int taps_ = 0;
    engine::Object* tile_ = nullptr;
    std::vector<int32_t> snaps_;
};

TEST_F(ShopScrollViewTest, DragsAndFlicksComeToRestOnWholeCellsWithinTheEnds) {
    struct Case {
        const char* name;
        int32_t start;
        std::vector<float> steps;  // pixels per frame; negative: the finger moves left
        bool slow;                 // `steps` holds one distance, dragged slowly
        int32_t rests_on;
    };
    const Case cases[] = {
        {"a slow drag of 3 % glides back", 2, {-30}, true, 2},
        {"a slow drag of 6 % to the left moves on by one", 2, {-60}, true, 3},
        {"a slow drag of 6 % to the right moves back by one", 2, {60}, true, 1},
        {"a slow drag of 1.5 cells moves on by two", 0, {-1500}, true, 2},
        {"a slow drag of 1.03 cells moves on by one", 0, {-1030}, true, 1},
        {"a flick of 2 % moves on by one", 2, {-20}, false, 3},
        {"a flick to the right moves back by one", 2, {25}, false, 1},
        {"past the last cell rests on the last", 3, {-2500}, true, 4},
        {"before the first cell rests on the first", 1, {2500}, true, 0},
        {"a flick out and back to where it began goes back by one", 2, {-30, 10, 10, 10}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopScrollView& carousel = Build(c.start);
        ASSERT_FLOAT_EQ(ContentX(), -kCell * static_cast<float>(c.start));
        snaps_.clear();
        if (c.slow)
            SlowDrag(c.steps.front());
        else
            Drag(c.steps);
        EXPECT_EQ(carousel.CellIndex(), c.rests_on);
        EXPECT_TRUE(carousel.IsGliding());
        Step(13);  // 200 ms and a frame
        EXPECT_FALSE(carousel.IsGliding());
        EXPECT_FLOAT_EQ(ContentX(), -kCell * static_cast<float>(c.rests_on));
        EXPECT_EQ(snaps_.size(), c.rests_on != c.start ? 1u : 0u);
    }
}

TEST_F(ShopScrollViewTest, TheGlideTakesItsFixedTimeOfGameTimeAndHoldsTapsBack) {
    ShopScrollView& carousel = Build(1);
    carousel.SnapToIndex(0);
    EXPECT_THAT(snaps_, testing::ElementsAre(0));
    const float from = ContentX();
    Step(6);  // 100 ms: half way
    EXPECT_NEAR(ContentX(), from + kCell * 0.5f, kCell * 0.06f);
    Tap(*tile_);  // the tile is on screen, half way in; the glide holds the tap back
    EXPECT_EQ(taps_, 0);
    Step(6);
    EXPECT_FALSE(carousel.IsGliding());
    EXPECT_FLOAT_EQ(ContentX(), 0.0f);
    Tap(*tile_);
    EXPECT_EQ(taps_, 1);
}

TEST_F(ShopScrollViewTest, SnapsAreClampedToTheEndsAndAStartPastTheEndIsLeftAsItIs) {
    ShopScrollView& carousel = Build(0);
    carousel.SnapToIndex(-3);
    EXPECT_EQ(carousel.CellIndex(), 0);
    carousel.SnapToIndex(9);
    EXPECT_EQ(carousel.CellIndex(), 4);  // five pages, one visible; the extra child is no page
    EXPECT_FLOAT_EQ(content_->SizeDelta.x, 5 * kCell);

    ShopScrollView& past = Build(7);
    EXPECT_EQ(past.CellIndex(), 7);
    EXPECT_FLOAT_EQ(ContentX(), -7 * kCell);
}

// The page dots follow the chosen page, from the scene's start.
TEST_F(ShopScrollViewTest, ThePageDotsLightTheChosenPage) {
    ShopScrollView& carousel = Build(1, 3);
    auto* dots = Make("Dots")->AddComponent<UI::Shop::PageDots>();
    for (int i = 0; i < 3; ++i)
        dots->Dots.emplace_back(Make("Dot")->AddComponent<engine::Image>());
    dots->Carousel = &carousel;
    Step();
    auto lit = [&] {
        std::vector<bool> on;
        for (const auto& dot : dots->Dots)
            on.push_back(dot->Color.a == dots->ActiveColor.a);
        return on;
    };
    EXPECT_THAT(lit(), testing::ElementsAre(false, true, false));
    SlowDrag(-400);
    EXPECT_THAT(lit(), testing::ElementsAre(false, false, true));
}

}  // namespace
}  // namespace game_test
