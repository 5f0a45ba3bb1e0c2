#pragma once
// Vector and rotation helpers shared by the engine and the game.
//
// Conventions: left-handed coordinates, x right, y up, z forward. Rotations are
// unit quaternions; Euler angles are in degrees and are applied about z, then x,
// then y (so q = Ry * Rx * Rz). Reading Euler angles back gives each in [0, 360).

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear RGBA, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

float Clamp01(float value);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
Vec3 Lerp(Vec3 a, Vec3 b, float t);     // t clamped to [0, 1]
float MoveTowards(float current, float target, float max_delta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float max_distance);

Quat AngleAxis(float degrees, Vec3 axis);
Quat FromEuler(Vec3 degrees);
Vec3 ToEuler(Quat rotation);  // each angle in [0, 360)
// Rotation whose forward (z) is `forward` and whose up leans towards `up`.
// A zero forward gives the identity; a forward parallel to `up` picks another up.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
// Normalised interpolation along the shorter arc: components interpolated
// linearly with t clamped to [0, 1], the result normalised.
Quat Nlerp(Quat a, Quat b, float t);
float AngleBetween(Quat a, Quat b);  // degrees, [0, 180]

// Critically damped smoothing towards `target` (closed form, omega = 2 / smooth_time).
// `velocity` is kept by the caller between calls. `max_speed` limits the speed
// (units per second; a negative value means no limit). Never overshoots the target.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float delta_time,
                float max_speed = -1.0f);
float SmoothDamp(float current, float target, float& velocity, float smooth_time, float delta_time,
                 float max_speed = -1.0f);

}  // namespace engine
