// The developer overlay: its figures as text, drawn as a shaded band with glyphs
// near the top left of the screen, added after what the interface already drew.

#include "app/interface_hooks.hpp"

#include <gmock/gmock.h>

#include "engine/render/camera.hpp"

namespace railstrike {
namespace {

TEST(InterfaceHooksTest, TheOverlayShowsEveryFigureOfTheFrame) {
    engine::FrameStats stats;
    stats.frame_milliseconds = 16.72;
    stats.physics_milliseconds = 1.234;
    stats.draw_calls = 42;
    stats.objects = 318;
    EXPECT_EQ(OverlayText(stats), "16.7 ms frame\n1.23 ms physics\n42 draw calls\n318 objects");

    engine::UiDrawData ui;
    ui.batches.push_back({nullptr, 0, 0, false, {}, {}});  // what the widgets drew before
    InterfaceHooks().overlay(stats, ui);
    ASSERT_GE(ui.batches.size(), 3u);  // the band, then the text
    EXPECT_EQ(ui.batches[1].texture, nullptr);
    EXPECT_NE(ui.batches.back().texture, nullptr);  // glyphs from the font atlas
    float top = static_cast<float>(engine::Screen::Height());
    for (const engine::UiVertex& vertex : ui.vertices) {
        EXPECT_LT(vertex.position.x, engine::Screen::Width() * 0.6f);
        EXPECT_GT(vertex.position.y, top * 0.8f);
        EXPECT_LE(vertex.position.y, top);
    }
}

}  // namespace
}  // namespace railstrike
