/*
 * Registers colliders with the physics state while enabled, and turns their fields into shape
 * descriptions. Adding finds the physics world through the object; body lookup and removal go
 * through the link instead, and do nothing without one. Describe changes no state.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

RigidBody* Collider::AttachedBody() const {
    if (!link_.Linked()) return nullptr;
    return link_.world->State().BodyOfCollider(*this);
}

void Collider::OnEnabled() {
    GetObject().GetWorld().System<PhysicsWorld>().State().AddCollider(*this);
}

void Collider::OnDisabled() {
    if (link_.Linked()) link_.world->State().RemoveCollider(*this);
}

detail::ShapeDesc BoxCollider::Describe(Vec3 scale) const {
    detail::ShapeDesc shape;
    shape.kind = detail::ShapeDesc::Kind::Box;
    // A mirroring scale must not give negative extents: size 2 at scale -3 gives 3. The centre
    // keeps the sign, so it mirrors.
    shape.half_extents = glm::abs(Size * scale) * 0.5f;
    shape.position = Center * scale;
    return shape;
}

detail::ShapeDesc SphereCollider::Describe(Vec3 scale) const {
    Vec3 magnitude = glm::abs(scale);
    detail::ShapeDesc shape;
    shape.kind = detail::ShapeDesc::Kind::Sphere;
    shape.radius = std::fabs(Radius) * std::max({magnitude.x, magnitude.y, magnitude.z});
    shape.position = Center * scale;
    return shape;
}

detail::ShapeDesc CapsuleCollider::Describe(Vec3 scale) const {
    Vec3 magnitude = glm::abs(scale);
    // Clamped because it indexes the scale below; 5 acts as z.
    int axis = std::clamp(Axis, 0, 2);
    // The larger scale of the two other axes, z and x for axis 1, keeps the cross-section round.
    float across = std::max(magnitude[(axis + 1) % 3], magnitude[(axis + 2) % 3]);
    detail::ShapeDesc shape;
    shape.kind = detail::ShapeDesc::Kind::Capsule;
    shape.axis = axis;
    shape.radius = std::fabs(Radius) * across;
    float height = std::fabs(Height) * magnitude[axis];
    // Takes both caps off the height: 2 with radius 0.5 leaves 1. With radius 1.5 it would be -1,
    // so 0 leaves a sphere.
    shape.cylinder_height = std::max(height - 2.0f * shape.radius, 0.0f);
    shape.position = Center * scale;
    return shape;
}

}  // namespace engine
