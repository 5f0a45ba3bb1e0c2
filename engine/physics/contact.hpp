#pragma once
// What OnContact tells a component about a contact that began in the last step.
// The record and its pointers are valid during the call only: keep a Ref to
// anything needed later.

#include <array>
#include <span>

#include "engine/core/math.hpp"

namespace engine {

class Collider;
class Object;
class RigidBody;

struct ContactPoint {
    Vec3 point{0.0f};         // world space, midway between the two surfaces
    Vec3 normal{0.0f};        // unit, from the other collider towards this one
    float separation = 0.0f;  // metres; negative while the two overlap
    float impulse = 0.0f;     // newton-seconds along the normal in the step
};

struct Contact {
    static constexpr int kMaxPoints = 4;

    Collider* this_collider = nullptr;
    Collider* other_collider = nullptr;
    RigidBody* this_body = nullptr;   // null when this collider is static
    RigidBody* other_body = nullptr;  // null when the other collider is static
    // What was hit: the object of the other body, or of the other collider when it
    // belongs to no body.
    Object* struck_object = nullptr;
    // This side's velocity minus the other's just before the step, metres per second.
    Vec3 relative_velocity{0.0f};
    // Total impulse the other side applied to this one in the step (newton-seconds).
    Vec3 impulse{0.0f};
    std::array<ContactPoint, kMaxPoints> points{};
    int point_count = 0;

    std::span<const ContactPoint> Points() const {
        return {points.data(), static_cast<std::size_t>(point_count)};
    }
};

}  // namespace engine
