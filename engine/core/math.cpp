/*
 * Does the vector, angle and quaternion arithmetic behind movement and turning, with no state kept
 * between calls. Degenerate input, such as a zero axis or a zero direction, is caught before a
 * division and gives a plain fallback. Euler angles go in through FromEuler and come back through
 * ToEuler, which relies on the same y, x, z product. The scalar SmoothDamp runs through the vector
 * one, whose velocity the caller must hand back on each call.
 */
#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kEpsilon = 1e-6f;

float WrapDegrees(float degrees) {
    // fmod keeps the sign of its input: -450 gives -90, which then becomes 270.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // fmod of a tiny negative value plus 360 rounds to exactly 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * Clamp01(t);
}

float MoveTowards(float current, float target, float max_delta) {
    // Landing on the target when it is within reach prevents overshoot: from 10 to 7 in steps of 2
    // gives 8, then 7.
    if (std::fabs(target - current) <= max_delta) return target;
    return current + std::copysign(max_delta, target - current);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float max_distance) {
    Vec3 delta = target - current;
    float distance = glm::length(delta);
    // The epsilon test keeps the division below away from a near-zero distance even when
    // max_distance is zero or negative.
    if (distance <= max_distance || distance < kEpsilon) return target;
    return current + delta / distance * max_distance;
}

Quat AngleAxis(float degrees, Vec3 axis) {
    float length = glm::length(axis);
    if (length < kEpsilon) return kIdentity;
    return glm::angleAxis(glm::radians(degrees), axis / length);
}

Quat FromEuler(Vec3 degrees) {
    return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) *
           AngleAxis(degrees.z, kForward);
}

Vec3 ToEuler(Quat q) {
    // R = Ry(y) Rx(x) Rz(z); read the angles off its matrix.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[column][row]
    // Column 2 is the turned z axis, (sin y cos x, -sin x, cos y cos x), so row 1 depends on x
    // alone. The clamp matters because rounding can push the value just past 1, where asin gives
    // NaN.
    float sin_x = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sin_x);
    float y = 0.0f;
    float z = 0.0f;
    // Both atan2 pairs carry a factor cos x, which cancels only while it is clearly above zero.
    if (std::fabs(sin_x) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: y and z turn about the same axis; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)),
            WrapDegrees(glm::degrees(z))};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    float length = glm::length(forward);
    if (length < kEpsilon) return kIdentity;
    Vec3 z = forward / length;
    // The order of the operands sets the handedness: up (0, 1, 0) cross forward (0, 0, 1) gives
    // right (1, 0, 0).
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < kEpsilon) {
        // Looking along `up`: any right axis will do; pick one that is stable.
        x = glm::cross(std::fabs(z.z) < 0.9f ? kForward : kRight, z);
        if (glm::dot(x, x) < kEpsilon) x = kRight;
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat Nlerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping one when the dot is negative makes the blend take
    // the shorter arc.
    if (glm::dot(a, b) < 0.0f) b = -b;
    Quat mixed{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
               a.z + (b.z - a.z) * t};
    float length = glm::length(mixed);
    return length < kEpsilon ? kIdentity : mixed / length;
}

float AngleBetween(Quat a, Quat b) {
    // The dot is the cosine of half the angle: 0.7071 gives 45, doubled to 90 degrees. fabs treats
    // q and -q as equal, and the cap keeps acos in its domain.
    float dot = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(dot));
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float delta_time,
                float max_speed) {
    smooth_time = std::max(0.0001f, smooth_time);
    float omega = 2.0f / smooth_time;
    float x = omega * delta_time;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original_target = target;
    if (max_speed >= 0.0f) {
        // Speed is limited by shortening the distance being chased: max_speed 10 with smooth_time
        // 0.5 allows at most 5 units.
        float max_change = max_speed * smooth_time;
        float length = glm::length(change);
        if (length > max_change && length > 0.0f) change = change / length * max_change;
    }
    // Moves the working target to match the shortened distance; the true one stays in
    // original_target for the check below.
    target = current - change;
    Vec3 temp = (velocity + omega * change) * delta_time;
    velocity = (velocity - omega * temp) * decay;
    Vec3 result = target + (change + temp) * decay;
    // Past the target: stop on it instead of swinging back.
    if (glm::dot(original_target - current, result - original_target) > 0.0f) {
        result = original_target;
        // result already sits on the target here, so the velocity carried into the next call
        // becomes zero.
        velocity = delta_time > 0.0f ? (result - original_target) / delta_time : Vec3(0.0f);
    }
    return result;
}

float SmoothDamp(float current, float target, float& velocity, float smooth_time, float delta_time,
                 float max_speed) {
    Vec3 v{velocity, 0.0f, 0.0f};
    float result =
        SmoothDamp(Vec3{current, 0, 0}, Vec3{target, 0, 0}, v, smooth_time, delta_time, max_speed)
            .x;
    velocity = v.x;
    return result;
}

}  // namespace engine
