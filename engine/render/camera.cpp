/*
 * Picks the main camera and converts between world space and screen pixels. Switching a camera on
 * or off bumps a shared counter, which Main compares with its cached copy to decide whether to
 * search the scenes again. The conversions share the camera's pose, its vertical field of view and
 * the screen's size.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/render_list.hpp"

namespace engine {

void Screen::SetSize(int width, int height) {
    // At least one pixel each way, so a 0 x 0 window cannot make Aspect divide by zero.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

namespace {

// The answer of the last Main(): kept while no camera was switched on or off
// (which covers created, activated, disabled and destroyed) and no tag changed.
struct MainCamera {
    const World* world = nullptr;
    uint64_t camera_changes = 0;
    uint64_t tag_changes = 0;
    Ref<Camera> camera;
    // Separate from the camera, so that finding none is a cached answer too.
    bool valid = false;
};

MainCamera& Cached() {
    static MainCamera cached;
    return cached;
}

uint64_t& CameraChanges() {
    static uint64_t changes = 0;
    return changes;
}

// A tagged camera in either scene beats an untagged one; among untagged cameras the active scene,
// visited first, wins.
Camera* FindMain(const World& world) {
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    auto visit = [&](Object& object) {
        if (tagged || !object.ActiveInHierarchy()) return false;
        for (const auto& component : object.Components()) {
            auto* camera = dynamic_cast<Camera*>(component.get());
            if (!camera || !camera->IsActiveAndEnabled() || camera->InterfaceView) continue;
            if (camera->CompareTag("MainCamera")) tagged = camera;
            if (!first) first = camera;
            if (tagged) return false;
        }
        return true;
    };
    world.ActiveScene().VisitObjects(visit);
    if (!tagged) world.PersistentScene().VisitObjects(visit);
    return tagged ? tagged : first;
}

}  // namespace

Camera* Camera::Main() {
    World* world = World::TryCurrent();
    if (!world) return nullptr;
    MainCamera& cached = Cached();
    if (cached.valid && cached.world == world && cached.camera_changes == CameraChanges() &&
        cached.tag_changes == world->TagChanges())
        return cached.camera.Get();
    cached = {world, CameraChanges(), world->TagChanges(), FindMain(*world), true};
    return cached.camera.Get();
}

void Camera::OnEnabled() {
    ++CameraChanges();
    if (InterfaceView) GetObject().GetWorld().System<RenderList>().Add(*this);
}

void Camera::OnDisabled() {
    ++CameraChanges();
    // Done whatever InterfaceView says now, since the flag may have changed after the camera was
    // added.
    if (RenderList* list = GetObject().GetWorld().FindSystem<RenderList>()) list->Remove(*this);
}

Mat4 Camera::Projection(float aspect) const {
    float near_plane = std::max(NearClipPlane, 1e-4f);
    // Keeps the depth range from being empty: near 0 and far 0 become 0.0001 and 0.0002.
    float far_plane = std::max(FarClipPlane, near_plane * 2.0f);
    return glm::perspectiveLH_NO(glm::radians(FieldOfView), aspect, near_plane, far_plane);
}

float Camera::Aspect() const {
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

Mat4 Camera::WorldToCamera() const {
    const Transform& transform = GetTransform();
    Mat4 rotation = glm::mat4_cast(glm::inverse(transform.Rotation()));
    // The translation applies first, then the inverse rotation; swapping them would turn the
    // offset wrongly.
    return rotation * glm::translate(Mat4(1.0f), -transform.Position());
}

// On a 720 x 1280 screen, pixel (360, 640) gives (0, 0) and looks straight ahead; the right edge
// at 60 degrees gives x = 0.577 * 0.5625, about 0.325, at depth 1.
Ray Camera::ScreenPointToRay(Vec2 pixels) const {
    float tan_half = std::tan(glm::radians(FieldOfView) * 0.5f);
    float ndc_x = pixels.x / static_cast<float>(Screen::Width()) * 2.0f - 1.0f;
    float ndc_y = pixels.y / static_cast<float>(Screen::Height()) * 2.0f - 1.0f;
    // The direction in camera space at unit depth, then into the world.
    Vec3 local{ndc_x * tan_half * Aspect(), ndc_y * tan_half, 1.0f};
    const Transform& transform = GetTransform();
    Vec3 direction = glm::normalize(transform.Rotation() * local);
    // The unnormalised vector has depth 1, so scaling it by the near distance lands exactly on the
    // near plane.
    Vec3 origin = transform.Position() + transform.Rotation() * (local * NearClipPlane);
    return {origin, direction};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 local = Vec3(WorldToCamera() * Vec4(world, 1.0f));
    float tan_half = std::tan(glm::radians(FieldOfView) * 0.5f);
    // Avoids dividing by zero in the camera's own plane while keeping the side the point is on.
    if (std::fabs(local.z) < 1e-6f) local.z = local.z < 0 ? -1e-6f : 1e-6f;
    float ndc_x = local.x / (local.z * tan_half * Aspect());
    float ndc_y = local.y / (local.z * tan_half);
    return {(ndc_x + 1.0f) * 0.5f * static_cast<float>(Screen::Width()),
            (ndc_y + 1.0f) * 0.5f * static_cast<float>(Screen::Height()), local.z};
}

}  // namespace engine

namespace engine {

// No interface cameras give 0; one with the default mask of -1 sets every bit.
uint32_t RenderList::InterfaceLayers() const {
    uint32_t layers = 0;
    for (const Camera* camera : interface_cameras_)
        layers |= static_cast<uint32_t>(camera->CullingMask);
    return layers;
}

}  // namespace engine
