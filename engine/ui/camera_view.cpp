/*
 * Draws by handing the camera and the widget's rectangle to the mesh builder as a view.
 */
#include "engine/ui/camera_view.hpp"

namespace engine {

void CameraView::Draw(const GraphicFrame& frame) const {
    const engine::Camera* camera = Camera.Get();
    if (!camera || !camera->IsActiveAndEnabled() || !camera->InterfaceView) return;
    frame.mesh.AddView(*camera, frame.rect);
}

}  // namespace engine
