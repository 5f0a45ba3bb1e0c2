#pragma once
// Drawing a frame of the world with the renderer, and screenshots of it.

#include <filesystem>
#include <memory>
#include <ostream>

#include "engine/core/world.hpp"
#include "engine/render/frame_stats.hpp"
#include "engine/render/gpu_window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/ui_draw_data.hpp"

namespace railstrike {

// The user interface drawn over each frame; empty until the widgets fill it.
using UiSource = std::function<void(engine::UiDrawData& ui)>;

// Draws the world as its main camera sees it, at the screen's size, with `ui` on top.
void DrawFrame(engine::Renderer& renderer, const engine::World& world,
               const engine::UiDrawData& ui);

// Renders a frame and writes it as a PNG, printing "screenshot: <file>" to
// `out`; false (reported on `err`) when the file cannot be written.
bool WriteScreenshot(engine::Renderer& renderer, const engine::World& world,
                     const engine::UiDrawData& ui, const std::filesystem::path& file,
                     std::ostream& out, std::ostream& err);

// A GL context without a window, with its renderer, for headless screenshots.
class FrameCapture {
  public:
    // Null (reported on `err`) when no GL context can be made.
    static std::unique_ptr<FrameCapture> Offscreen(std::ostream& err);
    bool Write(const engine::World& world, const engine::UiDrawData& ui,
               const std::filesystem::path& file, std::ostream& out, std::ostream& err);

  private:
    std::unique_ptr<engine::GpuWindow> window_;
    std::unique_ptr<engine::Renderer> renderer_;
};

}  // namespace railstrike
