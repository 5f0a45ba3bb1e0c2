#pragma once
// Colliders: box, sphere and capsule volumes on a scene object.
//
// A collider belongs to the nearest enabled RigidBody on its object or an
// ancestor (several colliders, also on child objects, make up one body); a
// collider with no body is static. A trigger (IsTrigger) reports overlaps
// through OnTriggerEnter / OnTriggerExit instead of pushing anything.
//
// Sizes are in the object's local space and follow its lossy scale. Fields are
// read at the next physics step; changing one rebuilds the shape then, and a
// collider whose object gets a new parent is bound again (to a body or none).
//
// Layers: a body collides on its own object's layer, whatever its colliders' objects
// say; ray casts test each collider's own object's layer.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/physics_link.hpp"
#include "engine/physics/shape.hpp"

namespace engine {

class RigidBody;

class Collider : public Component {
  public:
    bool IsTrigger = false;
    Vec3 Center{0.0f};  // local space of the object

    // The body this collider is part of now, or null when it is static (or not
    // in a physics world yet).
    RigidBody* AttachedBody() const;
    bool InSimulation() const { return link_.Linked(); }

    // The shape in its object's frame: sizes times `scale`, the centre included.
    virtual detail::ShapeDesc Describe(Vec3 scale) const = 0;

  protected:
    Collider() = default;
    Collider(const Collider&) = default;

    void OnEnabled() override;
    void OnDisabled() override;

  private:
    friend class PhysicsWorld;
    friend struct detail::PhysicsState;
    detail::PhysicsLink link_;
};

class BoxCollider final : public Collider {
  public:
    Vec3 Size{1.0f};  // edge lengths

    detail::ShapeDesc Describe(Vec3 scale) const override;
};

class SphereCollider final : public Collider {
  public:
    float Radius = 0.5f;  // scaled by the largest scale component

    detail::ShapeDesc Describe(Vec3 scale) const override;
};

class CapsuleCollider final : public Collider {
  public:
    float Radius = 0.5f;
    float Height = 2.0f;  // tip to tip, along Axis; never less than two radii
    int Axis = 1;         // 0 x, 1 y, 2 z (local)

    detail::ShapeDesc Describe(Vec3 scale) const override;
};

}  // namespace engine
