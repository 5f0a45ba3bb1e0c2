// An interface camera's picture shown by a CameraView widget: drawn by the
// renderer inside the widget's rectangle, lit, over the widgets before it and
// under those after it, clipped like the widgets, showing only the camera's
// layers; and those layers left out of the main camera's picture.

#include <gmock/gmock.h>

#include "engine/ui/ui_system.hpp"
#include "gpu_fixture.hpp"
#include "interface_view_scene.hpp"

namespace render_test {
namespace {

using engine::Color;

MATCHER(LooksLikeTheModel, "") {
    *result_listener << "(" << arg.r << ", " << arg.g << ", " << arg.b << ")";
    return arg.g > 0.3f && arg.g > arg.r + 0.2f && arg.g > arg.b + 0.2f;
}

class InterfaceViewTest : public GpuTest {
  protected:
    engine::Camera* BuildScene() {
        return BuildInterfaceViewScene(World().ActiveScene(), {kWidth, kHeight});
    }

    engine::Image DrawFrame() {
        const engine::UiDrawData& ui =
            engine::UiSystem::Of(World()).Build(engine::Screen::Width(), engine::Screen::Height());
        return Draw(&ui);
    }
};

TEST_F(InterfaceViewTest, TheStandsPictureIsDrawnInItsRectangleClippedOverTheWidgets) {
    BuildScene();
    engine::Image image = DrawFrame();
    // The model, lit, where the view is inside the clip.
    EXPECT_THAT(image.At(108, 150), LooksLikeTheModel());
    EXPECT_THAT(image.At(104, 170), LooksLikeTheModel());
    // Past the clip's edge the view draws nothing: the panel shows.
    EXPECT_THAT(image.At(130, 150), ColorNear(kPanel, 0.02f));
    // Inside the view but off the model: the panel beneath shows through, not
    // the blue box on a layer the stand's camera does not draw.
    EXPECT_THAT(image.At(75, 120), ColorNear(kPanel, 0.02f));
    // The widget drawn after the view covers it.
    EXPECT_THAT(image.At(110, 160), ColorNear(Color{1, 1, 1, 1}, 0.02f));
    // The main picture around the panel: the red wall, without the stand's layer.
    EXPECT_THAT(image.At(5, 5), ColorNear(kMainWall, 0.35f));
    EXPECT_LT(image.At(5, 5).g, 0.2f);
}

TEST_F(InterfaceViewTest, AViewWithoutALiveInterfaceCameraDrawsNothing) {
    BuildScene()->SetEnabled(false);
    engine::Image off = DrawFrame();
    EXPECT_THAT(off.At(108, 150), ColorNear(kPanel, 0.02f));
    // Switched off, it no longer keeps its layer out of the main picture either.
    EXPECT_THAT(off.At(5, 5), LooksLikeTheModel());
}

}  // namespace
}  // namespace render_test
