#pragma once
// Keeps the held weapon whole on screen at any window shape. It sits on the
// object between the camera and the weapon container (its parent is the camera)
// and places itself in camera space: its origin, the weapon's pivot, at a fixed
// point of the screen (`ScreenPoint`, 0..1 from the bottom left) `Depth` metres
// ahead, turned by `Rotation` (Euler degrees: the rest pose shows the weapon's
// side), and scaled down from 1 only as far as needed for the equipped model's
// box to lie inside the screen with `Margin` to spare. The fit is worked out
// again whenever the screen's aspect or the equipped model changes.
//
// Scaling a weapon and its distance from the eye by one factor leaves its
// picture unchanged, so shrinking about the pivot is all it takes: a narrow
// portrait screen gets a smaller gun at the same place on screen, never one cut
// by the edge.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace engine {
class Camera;
class Object;
}  // namespace engine
class WeaponController;

struct WeaponViewFit {
    engine::Vec3 position{0.0f};  // the holder's place in camera space
    float scale = 1.0f;           // its uniform scale, in (0, 1]
};

// The fit for a screen of `aspect` (width / height) seen with a vertical field
// of view of `field_of_view` degrees, for a model whose box is `model_box` in
// the holder's space (before its scale) turned by `rotation`. `margin` is the
// share of the half-screen kept free at each edge; every corner stays beyond
// `near_plane` (camera-space z), where the camera would cut it.
WeaponViewFit FitWeaponInView(float aspect, float field_of_view, engine::Vec2 screen_point,
                              float depth, engine::Quat rotation, const engine::Bounds& model_box,
                              float margin, float near_plane);

class WeaponHolder : public engine::Component {
  public:
    engine::Vec2 ScreenPoint{0.74f, 0.2f};
    float Depth = 0.6f;
    engine::Vec3 Rotation{0.0f};
    float Margin = 0.04f;

    // Places the holder for the camera it hangs under (its parent's camera, else
    // the main camera) and the model the weapon controller below it holds.
    void Fit();
    // The box around the equipped model's meshes in the holder's space, unscaled;
    // a zero box when there is none.
    engine::Bounds ModelBox() const;

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    engine::Camera* ViewCamera() const;
    engine::Object* EquippedModel() const;
    float fitted_aspect_ = 0.0f;
    engine::Ref<engine::Object> fitted_model_;
};
