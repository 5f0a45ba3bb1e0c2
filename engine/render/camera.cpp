#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Screen::SetSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

Camera* Camera::Main() {
    World* world = World::TryCurrent();
    if (!world) return nullptr;
    Camera* first = nullptr;
    for (Camera* camera : world->FindAll<Camera>()) {
        if (!camera->IsActiveAndEnabled()) continue;
        if (camera->CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

float Camera::Aspect() const {
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

Mat4 Camera::WorldToCamera() const {
    const Transform& transform = GetTransform();
    Mat4 rotation = glm::mat4_cast(glm::inverse(transform.Rotation()));
    return rotation * glm::translate(Mat4(1.0f), -transform.Position());
}

Ray Camera::ScreenPointToRay(Vec2 pixels) const {
    float tan_half = std::tan(glm::radians(FieldOfView) * 0.5f);
    float ndc_x = pixels.x / static_cast<float>(Screen::Width()) * 2.0f - 1.0f;
    float ndc_y = pixels.y / static_cast<float>(Screen::Height()) * 2.0f - 1.0f;
    // The direction in camera space at unit depth, then into the world.
    Vec3 local{ndc_x * tan_half * Aspect(), ndc_y * tan_half, 1.0f};
    const Transform& transform = GetTransform();
    Vec3 direction = glm::normalize(transform.Rotation() * local);
    Vec3 origin = transform.Position() + transform.Rotation() * (local * NearClipPlane);
    return {origin, direction};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 local = Vec3(WorldToCamera() * Vec4(world, 1.0f));
    float tan_half = std::tan(glm::radians(FieldOfView) * 0.5f);
    if (std::fabs(local.z) < 1e-6f) local.z = local.z < 0 ? -1e-6f : 1e-6f;
    float ndc_x = local.x / (local.z * tan_half * Aspect());
    float ndc_y = local.y / (local.z * tan_half);
    return {(ndc_x + 1.0f) * 0.5f * static_cast<float>(Screen::Width()),
            (ndc_y + 1.0f) * 0.5f * static_cast<float>(Screen::Height()), local.z};
}

}  // namespace engine
