// Scroll views: drags move the content, inertia glides it on, drags are taken
// over from the tiles inside, and the viewport clips what is drawn and hit.

#include "engine/ui/scroll_view.hpp"
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

using testing::ElementsAre;
using testing_support::Journal;

// A 600x400 viewport centred at (540, 960) with a 1800-wide content strip whose
// left edge starts at the viewport's, holding a button tile.
class Scrolling : public UiTest {
  protected:
    Scrolling() {
        viewport_ = &Panel("Viewport", {540, 960}, {600, 400})->GetObject();
        scroll_ = viewport_->AddComponent<engine::ScrollView>();
        engine::Object* content = Make("Content", viewport_);
        content_ = content->AddComponent<engine::RectTransform>();
        content_->AnchorMin = {0, 0};
        content_->AnchorMax = {0, 1};
        content_->Pivot = {0, 0.5f};
        content_->SizeDelta = {1800, 0};
        scroll_->Content = content_;
        tile_ = ButtonAt("Tile", {100, 200}, {150, 150}, content);
    }

    // A horizontal drag of `dx` pixels from the tile, 20 px a frame, released at once.
    void Drag(float dx, uint64_t from_frame = 1) {
        Vec2 at{340, 960};
        Press(from_frame, at);
        int steps = static_cast<int>(std::abs(dx) / 20.0f);
        for (int i = 1; i <= steps; ++i)
            Move(from_frame + i, at + Vec2{dx * i / steps, 0});
        Release(from_frame + steps, at + Vec2{dx, 0});
        Step(steps + 1);
    }

    engine::Object* viewport_;
    engine::ScrollView* scroll_;
    engine::RectTransform* content_;
    engine::Button* tile_;
};

TEST_F(Scrolling, ADragMovesTheContentAndIsNoClick) {
    scroll_->Inertia = false;
    Drag(200);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition.x, 200.0f);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition.y, 0.0f);
    EXPECT_TRUE(Journal().empty()) << "the tile was clicked";
    Step(30);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition.x, 200.0f);  // no inertia: it stays
    // A tap on the tile is still a click.
    uint64_t frame = World().GetTime().FrameCount();
    Vec2 tile_centre =
        tile_->GetObject().GetComponent<engine::RectTransform>()->ScreenRect().Center();
    Press(frame + 1, tile_centre);
    Release(frame + 2, tile_centre);
    Step(2);
    EXPECT_THAT(Journal(), ElementsAre("Tile:clicked"));
}

TEST_F(Scrolling, DragsMoveOnlyAlongTheAllowedAxesInCanvasUnits) {
    engine::Screen::SetSize(540, 960);  // half scale: a 100-pixel drag is 200 units
    scroll_->Inertia = false;
    Press(1, {170, 480});
    Move(2, {120, 520});
    Move(3, {70, 560});
    Release(4, {70, 560});
    Step(4);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition.x, -200.0f);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition.y, 0.0f);
    scroll_->Horizontal = false;
    scroll_->Vertical = true;
    Press(5, {170, 480});
    Move(6, {120, 520});
    Release(7, {120, 520});
    Step(3);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition.x, -200.0f);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition.y, 80.0f);
}

TEST_F(Scrolling, InertiaGlidesOnSlowsDownAndStops) {
    Drag(-300);
    // The glide starts in the frame of the release.
    float released_at = content_->AnchoredPosition.x;
    EXPECT_LT(released_at, -300.0f);
    EXPECT_LT(scroll_->Velocity().x, -600.0f);
    std::vector<float> steps;
    float previous = released_at;
    for (int frame = 0; frame < 600 && scroll_->Velocity().x != 0.0f; ++frame) {
        Step();
        steps.push_back(previous - content_->AnchoredPosition.x);
        previous = content_->AnchoredPosition.x;
    }
    EXPECT_EQ(scroll_->Velocity(), Vec2(0.0f));
    ASSERT_GT(steps.size(), 10u);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GT(steps[i - 1], 0.0f);
        EXPECT_LE(steps[i], steps[i - 1]) << i;  // slower every frame
    }
    float rest = content_->AnchoredPosition.x;
    EXPECT_LT(rest, released_at - 20.0f);
    Step(10);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition.x, rest);
    // StopMovement ends a glide at once.
    Drag(-300, World().GetTime().FrameCount() + 1);
    scroll_->StopMovement();
    float stopped = content_->AnchoredPosition.x;
    Step(5);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition.x, stopped);
}

TEST_F(Scrolling, HandlersOnTheScrollViewObjectHearTheDrag) {
    viewport_->AddComponent<Recorder>();
    scroll_->Inertia = false;
    Drag(-60);
    EXPECT_THAT(Journal(), ElementsAre("Viewport:begin", "Viewport:drag", "Viewport:drag",
                                       "Viewport:drag", "Viewport:end"));
    EXPECT_EQ(viewport_->GetComponent<Recorder>()->dragged, Vec2(-60, 0));
    EXPECT_EQ(viewport_->GetComponent<Recorder>()->last_press_position, Vec2(340, 960));
}

TEST_F(Scrolling, AGroupThatStopsReceivingKeepsTapsFromTheTiles) {
    auto* group = viewport_->AddComponent<engine::CanvasGroup>();
    group->ReceivesPointerEvents = false;
    Press(1, {340, 960});
    Release(2, {340, 960});
    Step(2);
    EXPECT_TRUE(Journal().empty());
    group->ReceivesPointerEvents = true;
    Press(3, {340, 960});
    Release(4, {340, 960});
    Step(2);
    EXPECT_THAT(Journal(), ElementsAre("Tile:clicked"));
}

TEST_F(Scrolling, TheViewportClipsDrawingAndThePointer) {
    // A second tile beyond the viewport's right edge (840).
    ButtonAt("Far", {700, 200}, {150, 150}, &content_->GetObject());
    Ui().Layout(1080, 1920);
    EXPECT_EQ(Ui().HitTest({940, 960}), nullptr);
    EXPECT_EQ(Ui().HitTest({340, 960}), &tile_->GetObject());
    const engine::UiDrawData& data = Draw();
    ASSERT_EQ(data.batches.size(), 2u);
    EXPECT_FALSE(data.batches[0].clipped);  // the viewport itself
    EXPECT_TRUE(data.batches[1].clipped);
    EXPECT_EQ(data.batches[1].clip_min, Vec2(240, 760));
    EXPECT_EQ(data.batches[1].clip_max, Vec2(840, 1160));
    scroll_->ClipContent = false;
    Ui().Layout(1080, 1920);
    EXPECT_EQ(Ui().HitTest({940, 960})->Name(), "Far");
}

}  // namespace
}  // namespace ui_test
