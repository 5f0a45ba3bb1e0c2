#pragma once
// A perspective camera looking along its object's forward axis (+z, left-handed),
// and the screen it draws to. Screen points are pixels with the origin at the
// bottom left, y up.

#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

namespace engine {

// The size of the screen (window or offscreen target) in pixels. Phones are
// portrait: 720 x 1280 until the window says otherwise.
class Screen {
  public:
    static int Width() { return width_; }
    static int Height() { return height_; }
    static void SetSize(int width, int height);

  private:
    static inline int width_ = 720;
    static inline int height_ = 1280;
};

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 PointAt(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    float FieldOfView = 60.0f;  // vertical, degrees
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000.0f;
    // The layers this camera draws, one bit per layer (-1: every layer).
    int32_t CullingMask = -1;
    // Set: the camera draws only where an interface CameraView shows it (a
    // rectangle of the screen, over the widgets beneath it), is never the main
    // camera, and its layers are left out of the main camera's picture. Read
    // when the camera is switched on.
    bool InterfaceView = false;

    // The live camera tagged "MainCamera", else the first live camera that is not
    // an interface view; nullptr if
    // none. Found by a walk over the scenes only after a camera was switched on or
    // off or a tag changed; otherwise the last answer stands.
    static Camera* Main();

    // From the near plane through the screen point.
    Ray ScreenPointToRay(Vec2 pixels) const;
    // x and y in pixels; z the distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;

    float Aspect() const;  // width / height of the screen
    // Projection of this camera onto a picture of that width / height (left-handed,
    // GL's -1..1 depth range).
    Mat4 Projection(float aspect) const;
    bool DrawsLayer(int layer) const { return (static_cast<uint32_t>(CullingMask) >> layer) & 1u; }
    // Camera space is the object's local space without scale (left-handed, +z ahead).
    Mat4 WorldToCamera() const;

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace engine
