#pragma once
// A GL context without a window (SDL's offscreen driver; the tests' environment
// chooses it) shared by a test suite, a fresh renderer per test, and helpers to
// place objects and read what was drawn.

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "engine/render/camera.hpp"
#include "engine/render/gpu_window.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "render_fixture.hpp"

namespace render_test {

class GpuTest : public RenderTest {
  protected:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 320;

    static void SetUpTestSuite() {
        engine::WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.offscreen = true;
        window_ = engine::GpuWindow::Open(settings, *context_error_).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    GpuTest() : RenderTest() {}
    explicit GpuTest(std::filesystem::path root) : RenderTest(std::move(root), false) {}
    ~GpuTest() override {
        renderer_.reset();
        engine::Screen::SetSize(720, 1280);
    }

    // Skips only when no GL context can be made at all, and says why.
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context: " << *context_error_;
        std::string error;
        renderer_ = engine::Renderer::Create(error);
        ASSERT_NE(renderer_, nullptr) << error;
        engine::Screen::SetSize(kWidth, kHeight);
    }

    engine::Camera* MakeCamera(engine::Vec3 position, engine::Vec3 euler_degrees,
                               float field_of_view = 60.0f) {
        engine::Object* object = Make("Camera");
        object->transform.SetPosition(position);
        object->transform.SetRotation(engine::FromEuler(euler_degrees));
        auto* camera = object->AddComponent<engine::Camera>();
        camera->FieldOfView = field_of_view;
        return camera;
    }

    engine::MeshRenderer* MakeBox(engine::Vec3 position, engine::Vec3 size, engine::Color color) {
        engine::Object* object = Make("Box");
        object->transform.SetPosition(position);
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->Size = size;
        renderer->Color = color;
        return renderer;
    }

    // Draws the world (and `ui`) at the screen's size and reads it back.
    engine::Image Draw(const engine::UiDrawData* ui = nullptr) {
        renderer_->BeginFrame(engine::Screen::Width(), engine::Screen::Height());
        renderer_->DrawWorld(World());
        if (ui) renderer_->DrawUi(*ui);
        renderer_->EndFrame();
        return renderer_->ReadPixels();
    }

    static inline engine::GpuWindow* window_ = nullptr;
    static inline std::unique_ptr<std::string> context_error_ = std::make_unique<std::string>();
    std::unique_ptr<engine::Renderer> renderer_;
};

// Channels 0..1 compared with a tolerance, printed on failure.
MATCHER_P2(ColorNear, expected, tolerance, "") {
    float worst = std::max({std::fabs(arg.r - expected.r), std::fabs(arg.g - expected.g),
                            std::fabs(arg.b - expected.b)});
    *result_listener << "(" << arg.r << ", " << arg.g << ", " << arg.b << ")";
    return worst <= tolerance;
}

}  // namespace render_test
