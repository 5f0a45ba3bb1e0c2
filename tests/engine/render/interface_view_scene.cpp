// The scene of interface_view_test.cpp, built apart: the widgets' engine::Image
// and the renderer's engine::Image (read-back pixels) cannot meet in one file.

#include "interface_view_scene.hpp"

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/camera_view.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"

namespace render_test {

using engine::Vec2;
using engine::Vec3;

namespace {

engine::Object* Box(engine::Scene& scene, Vec3 position, Vec3 size, engine::Color color,
                    int layer = 0) {
    engine::Object* object = scene.CreateObject("Box");
    object->transform.SetPosition(position);
    object->SetLayer(layer);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->Size = size;
    renderer->Color = color;
    return object;
}

// A widget centred at `centre`, `size` canvas units (pixels here).
engine::Object* Widget(engine::Scene& scene, const char* name, engine::Object* parent, Vec2 centre,
                       Vec2 size) {
    engine::Object* object = scene.CreateObject(name, parent);
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->AnchorMin = rect->AnchorMax = {0, 0};
    rect->AnchoredPosition = centre;
    rect->SizeDelta = size;
    return object;
}

}  // namespace

engine::Camera* BuildInterfaceViewScene(engine::Scene& scene, Vec2 screen) {
    // The level: a red wall filling the main camera's picture, and a green one
    // on the stand's layer in front of it, which the main camera must skip.
    engine::Object* eye = scene.CreateObject("Camera");
    eye->transform.SetPosition({0, 0, -5});
    eye->AddComponent<engine::Camera>();
    Box(scene, {0, 0, 5}, {50, 50, 0.1f}, kMainWall);
    Box(scene, {0, 0, 0}, {50, 50, 0.1f}, kModel, kStandLayer);
    // The stand far below: a green model on its layer, a blue box behind it on
    // the default layer that its camera must skip.
    Box(scene, {0, -100, 0}, {0.6f, 0.6f, 0.6f}, kModel, kStandLayer);
    Box(scene, {0, -100, 1}, {5, 5, 0.1f}, {0.1f, 0.1f, 0.9f, 1.0f});
    engine::Object* stand_eye = scene.CreateObject("Stand Camera");
    stand_eye->SetActive(false);
    stand_eye->transform.SetPosition({0, -100, -3});
    auto* stand_camera = stand_eye->AddComponent<engine::Camera>();
    stand_camera->FieldOfView = 30.0f;
    stand_camera->CullingMask = 1 << kStandLayer;
    stand_camera->InterfaceView = true;
    stand_eye->SetActive(true);

    engine::Object* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->ReferenceResolution = screen;
    canvas->AddComponent<engine::RectTransform>();
    Widget(scene, "Panel", canvas, {90, 160}, {140, 240})->AddComponent<engine::Image>()->Color =
        kPanel;
    // A clipping viewport from x 20 to 120; the view inside it from x 70 to 170.
    engine::Object* clip = Widget(scene, "Clip", canvas, {70, 160}, {100, 240});
    clip->AddComponent<engine::ScrollView>();
    engine::Object* view = scene.CreateObject("View", clip);
    auto* view_rect = view->AddComponent<engine::RectTransform>();
    view_rect->AnchoredPosition = {50, 0};
    view_rect->SizeDelta = {100, 100};
    view->AddComponent<engine::CameraView>()->Camera = stand_camera;
    // Drawn after the view: on top of it.
    Widget(scene, "Badge", canvas, {110, 160}, {4, 4})->AddComponent<engine::Image>();
    return stand_camera;
}

}  // namespace render_test
