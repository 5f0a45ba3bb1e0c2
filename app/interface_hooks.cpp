#include "app/interface_hooks.hpp"

#include <cstdio>

#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/ui_system.hpp"

namespace railstrike {
namespace {

constexpr float kOverlayTextPixels = 26.0f;
constexpr float kOverlayMarginPixels = 16.0f;

void DrawOverlay(const engine::FrameStats& stats, engine::UiDrawData& ui) {
    // A dark band behind the figures keeps them readable over a bright sky.
    const float top = static_cast<float>(engine::Screen::Height()) - kOverlayMarginPixels;
    const float band_height = kOverlayTextPixels * 4.6f;
    const auto first = static_cast<uint32_t>(ui.vertices.size());
    const engine::Color shade{0.0f, 0.0f, 0.0f, 0.55f};
    const float left = kOverlayMarginPixels * 0.5f;
    const float right = kOverlayMarginPixels + kOverlayTextPixels * 11.0f;
    for (engine::Vec2 corner :
         {engine::Vec2{left, top - band_height}, engine::Vec2{right, top - band_height},
          engine::Vec2{right, top + kOverlayMarginPixels * 0.5f},
          engine::Vec2{left, top + kOverlayMarginPixels * 0.5f}})
        ui.vertices.push_back({corner, {0.0f, 0.0f}, shade});
    const auto first_index = static_cast<uint32_t>(ui.indices.size());
    for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u})
        ui.indices.push_back(first + index);
    ui.batches.push_back({nullptr, first_index, 6, false, {}, {}});
    engine::AppendText(ui, OverlayText(stats), {kOverlayMarginPixels, top}, kOverlayTextPixels,
                       engine::Color{1.0f, 1.0f, 1.0f, 1.0f});
}

}  // namespace

std::string OverlayText(const engine::FrameStats& stats) {
    char text[160];
    std::snprintf(text, sizeof text, "%.1f ms frame\n%.2f ms physics\n%d draw calls\n%zu objects",
                  stats.frame_milliseconds, stats.physics_milliseconds, stats.draw_calls,
                  stats.objects);
    return text;
}

WindowHooks InterfaceHooks() {
    WindowHooks hooks;
    // The session makes the world's interface system before the first scene, so
    // it exists for every frame drawn; it rebuilt its draw data in the frame's
    // render phase.
    hooks.ui = [](engine::UiDrawData& ui) {
        ui = engine::UiSystem::Of(engine::World::Current()).DrawData();
    };
    hooks.overlay = DrawOverlay;
    return hooks;
}

}  // namespace railstrike
