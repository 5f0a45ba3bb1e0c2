/*
 * Draws a frame and saves its pixels as a PNG, with either a caller's renderer or one owned by an
 * offscreen capture. Each screenshot draws the world afresh before reading pixels back, so it
 * shows the state passed in.
 */
#include "app/frame_capture.hpp"

#include <string>

#include "engine/render/camera.hpp"
#include "engine/render/png_file.hpp"

namespace railstrike {

void DrawFrame(engine::Renderer& renderer, const engine::World& world,
               const engine::UiDrawData& ui) {
    renderer.BeginFrame(engine::Screen::Width(), engine::Screen::Height());
    renderer.DrawWorld(world);
    renderer.DrawUi(ui);
    renderer.EndFrame();
}

bool WriteScreenshot(engine::Renderer& renderer, const engine::World& world,
                     const engine::UiDrawData& ui, const std::filesystem::path& file,
                     std::ostream& out, std::ostream& err) {
    DrawFrame(renderer, world, ui);
    std::string error;
    if (!engine::WritePng(file, renderer.ReadPixels(), error)) {
        err << "railstrike: " << error << '\n';
        return false;
    }
    out << "screenshot: " << file.string() << '\n';
    return true;
}

std::unique_ptr<FrameCapture> FrameCapture::Offscreen(std::ostream& err) {
    auto capture = std::make_unique<FrameCapture>();
    engine::WindowSettings settings;
    settings.width = engine::Screen::Width();
    settings.height = engine::Screen::Height();
    settings.offscreen = true;
    std::string error;
    capture->window_ = engine::GpuWindow::Open(settings, error);
    // The renderer needs the window's GL context, so it is created only once the window has
    // opened. If either step fails, renderer_ stays null and the shared report below prints that
    // step's error.
    if (capture->window_) capture->renderer_ = engine::Renderer::Create(error);
    if (capture->renderer_) return capture;
    err << "railstrike: cannot render offscreen: " << error << '\n';
    return nullptr;
}

bool FrameCapture::Write(const engine::World& world, const engine::UiDrawData& ui,
                         const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    // renderer_ is dereferenced unchecked: use a capture that Offscreen returned, since a
    // default-constructed one has none.
    return WriteScreenshot(*renderer_, world, ui, file, out, err);
}

}  // namespace railstrike
