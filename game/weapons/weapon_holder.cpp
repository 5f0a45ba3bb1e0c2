/*
 * Finds the place and scale at which the held model's box stays on screen and writes them to the
 * holder's local transform. Each frame the camera's aspect and the equipped model are compared
 * with those of the last fit. When either differs, the model's mesh boxes are merged into one box
 * in the holder's unscaled space and a scale is searched for that box. Changing ScreenPoint,
 * Depth, Rotation, Margin or the field of view alone starts no new fit.
 */
#include "game/weapons/weapon_holder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/weapons/weapon_controller.hpp"

namespace {

// Bits 0, 1 and 2 of `corner` pick max over min on x, y and z, so 0 to 7 visits each corner once:
// 5 is max x, min y, max z.
engine::Vec3 Corner(const engine::Bounds& box, int corner) {
    return {(corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
            (corner & 4) ? box.max.z : box.min.z};
}

// Whether every corner of the box, turned and scaled by `scale` about `origin`
// (camera space), projects inside the screen shrunk by `margin`.
bool BoxOnScreen(const engine::Bounds& box, engine::Vec3 origin, engine::Quat rotation, float scale,
                 float tan_x, float tan_y, float margin, float near_plane) {
    const float limit = 1.0f - margin;
    for (int corner = 0; corner < 8; ++corner) {
        engine::Vec3 point = origin + rotation * Corner(box, corner) * scale;
        if (point.z <= near_plane) return false;
        // At depth z the view's half-width is z * tan_x, so the quotient runs from -1 to 1 across
        // the screen; a margin of 0.04 allows up to 0.96.
        if (std::abs(point.x / (point.z * tan_x)) > limit) return false;
        if (std::abs(point.y / (point.z * tan_y)) > limit) return false;
    }
    return true;
}

}  // namespace

WeaponViewFit FitWeaponInView(float aspect, float field_of_view, engine::Vec2 screen_point,
                              float depth, engine::Quat rotation, const engine::Bounds& model_box,
                              float margin, float near_plane) {
    const float tan_y = std::tan(glm::radians(field_of_view) * 0.5f);
    const float tan_x = tan_y * std::max(aspect, 1e-3f);
    WeaponViewFit fit;
    // Stretches 0..1 to -1..1, then multiplies by the view's half-size at `depth`: a screen x of
    // 0.74 lands 0.48 of the half-width to the right.
    fit.position = {(screen_point.x * 2.0f - 1.0f) * depth * tan_x,
                    (screen_point.y * 2.0f - 1.0f) * depth * tan_y, depth};
    if (BoxOnScreen(model_box, fit.position, rotation, 1.0f, tan_x, tan_y, margin, near_plane))
        return fit;
    // The room left to the corners only shrinks as the box grows about a point
    // inside the frustum (a convex cone), so the largest scale is found by halving.
    float fits = 0.0f;
    float fails = 1.0f;
    // `fails` starts at 1 because full size was just rejected; 24 halvings narrow the gap to
    // 2^-24. If no tried scale passes, `fits` stays 0 and the floor below keeps the scale above
    // zero.
    for (int step = 0; step < 24; ++step) {
        float middle = (fits + fails) * 0.5f;
        bool on_screen = BoxOnScreen(model_box, fit.position, rotation, middle, tan_x, tan_y,
                                     margin, near_plane);
        (on_screen ? fits : fails) = middle;
    }
    fit.scale = std::max(fits, 0.01f);
    return fit;
}

engine::Camera* WeaponHolder::ViewCamera() const {
    if (engine::Object* parent = GetObject().Parent())
        if (auto* camera = parent->GetComponent<engine::Camera>()) return camera;
    return engine::Camera::Main();
}

engine::Object* WeaponHolder::EquippedModel() const {
    auto* controller = GetObject().GetComponentInChildren<WeaponController>(true);
    return controller ? controller->CurrentWeaponObject.Get() : nullptr;
}

engine::Bounds WeaponHolder::ModelBox() const {
    engine::Object* model = EquippedModel();
    if (!model) return {};
    // The holder's space without its scale: the fit decides that.
    const engine::Transform& holder = GetObject().transform;
    const engine::Mat4 to_holder = glm::inverse(
        glm::translate(engine::Mat4(1.0f), holder.Position()) * glm::mat4_cast(holder.Rotation()));
    // The matrix above leaves the holder's scale in, and x stands for all axes because Fit sets a
    // uniform scale. At a scale of 0.5 a point at 0.1 goes back to 0.2; without this, a refit
    // would measure the already shrunk model.
    const float unscale = 1.0f / std::max(holder.LocalScale().x, 1e-6f);
    bool any = false;
    engine::Bounds box;
    for (auto* renderer : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        engine::Bounds local = renderer->LocalBounds();
        const engine::Mat4 to = to_holder * renderer->GetTransform().LocalToWorld();
        for (int corner = 0; corner < 8; ++corner) {
            engine::Vec3 point =
                engine::Vec3(to * engine::Vec4(Corner(local, corner), 1.0f)) * unscale;
            // The first point replaces the default box, whose own values would otherwise be merged
            // in.
            box.min = any ? glm::min(box.min, point) : point;
            box.max = any ? glm::max(box.max, point) : point;
            any = true;
        }
    }
    return box;
}

void WeaponHolder::Fit() {
    engine::Camera* camera = ViewCamera();
    if (!camera) return;
    fitted_aspect_ = camera->Aspect();
    fitted_model_ = EquippedModel();
    const engine::Quat rotation = engine::FromEuler(Rotation);
    GetObject().transform.SetLocalRotation(rotation);
    WeaponViewFit fit = FitWeaponInView(fitted_aspect_, camera->FieldOfView, ScreenPoint, Depth,
                                        rotation, ModelBox(), Margin, camera->NearClipPlane);
    GetObject().transform.SetLocalPosition(fit.position);
    GetObject().transform.SetLocalScale(engine::Vec3{fit.scale});
}

void WeaponHolder::OnStart() {
    Fit();
}

void WeaponHolder::OnFrame() {
    engine::Camera* camera = ViewCamera();
    if (!camera) return;
    if (camera->Aspect() != fitted_aspect_ || EquippedModel() != fitted_model_.Get()) Fit();
}
