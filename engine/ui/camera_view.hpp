#pragma once
// A widget that shows what an interface camera (Camera::InterfaceView) sees of
// its layers: the picture fills the widget's rectangle, in the widget's place in
// the draw order (over the widgets before it, under those after it), clipped
// like any widget by the scroll views above it. Where the camera sees nothing,
// what lies beneath shows through. It takes no pointer unless `PointerTarget`
// is set.

#include "engine/core/handle.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

class CameraView : public Graphic {
  public:
    CameraView() { PointerTarget = false; }

    Ref<engine::Camera> Camera;  // needs InterfaceView set; another draws nothing here

    void Draw(const GraphicFrame& frame) const override;
};

}  // namespace engine
