#pragma once
// One convex shape as the simulation sees it: kind, sizes in metres with scale
// already applied, and its place in the frame of whatever holds it.

#include <cstdint>

#include "engine/core/math.hpp"

namespace engine::detail {

struct ShapeDesc {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 half_extents{0.5f};
    float radius = 0.5f;
    float cylinder_height = 1.0f;  // capsule: distance between the two cap centres
    int axis = 1;                  // capsule: 0 x, 1 y, 2 z
    Vec3 position{0.0f};
    Quat rotation{kIdentity};
    friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{kIdentity};
    friend bool operator==(const Pose&, const Pose&) = default;
};

// `inner` expressed in the frame that `outer` is expressed in.
inline Pose Compose(const Pose& outer, const Pose& inner) {
    return {outer.position + outer.rotation * inner.position, outer.rotation * inner.rotation};
}

inline Pose Inverse(const Pose& pose) {
    Quat inverse = glm::inverse(pose.rotation);
    return {inverse * -pose.position, inverse};
}

// `local` (in its object's frame) placed in a frame where its object sits at `pose`.
inline ShapeDesc Placed(const ShapeDesc& local, const Pose& pose) {
    ShapeDesc placed = local;
    placed.position = pose.position + pose.rotation * local.position;
    placed.rotation = pose.rotation * local.rotation;
    return placed;
}

// The radius of the largest sphere inside the shape, about its centre.
float InnerRadius(const ShapeDesc& shape);
// How far the shape reaches below its centre (world y), as rotated by `rotation`.
float ReachBelow(const ShapeDesc& shape, Quat rotation);

}  // namespace engine::detail
