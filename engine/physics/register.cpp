/*
 * Describes the physics components to a type registry by pairing field names with member pointers.
 * Two helpers register a concrete collider or joint with the fields of its base class and return
 * the builder, so the caller can chain the fields that belong to that type alone.
 */
#include "engine/physics/register.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

namespace {

// T must derive from Collider, because the shared fields are given as pointers to Collider's
// members.
template <class T>
TypeBuilder<T> ColliderType(TypeRegistry& registry) {
    auto builder = registry.Component<T>();
    builder.Field("IsTrigger", &Collider::IsTrigger).Field("Center", &Collider::Center);
    return builder;
}

// The joint counterpart of ColliderType: four shared fields come first, then whatever the caller
// chains on.
template <class T>
TypeBuilder<T> JointType(TypeRegistry& registry) {
    auto builder = registry.Component<T>();
    builder.Field("ConnectedBody", &Joint::ConnectedBody)
        .Field("Anchor", &Joint::Anchor)
        .Field("BreakForce", &Joint::BreakForce)
        .Field("EnableCollision", &Joint::EnableCollision);
    return builder;
}

}  // namespace

// Covers the same six component types as PhysicsComponentTypes; a new type has to be added in both
// places.
void RegisterPhysicsTypes(TypeRegistry& registry) {
    // A value added to the enum has no name in the registry until it is listed here as well.
    registry.Enum<CollisionDetection>("CollisionDetection",
                                      {{"Discrete", CollisionDetection::Discrete},
                                       {"Continuous", CollisionDetection::Continuous}});
    registry.Component<RigidBody>()
        .Field("Mass", &RigidBody::Mass)
        .Field("Drag", &RigidBody::Drag)
        .Field("AngularDrag", &RigidBody::AngularDrag)
        .Field("RollingFriction", &RigidBody::RollingFriction)
        .Field("UseGravity", &RigidBody::UseGravity)
        .Field("IsKinematic", &RigidBody::IsKinematic)
        .Field("FreezePositionX", &RigidBody::FreezePositionX)
        .Field("FreezePositionY", &RigidBody::FreezePositionY)
        .Field("FreezePositionZ", &RigidBody::FreezePositionZ)
        .Field("FreezeRotationX", &RigidBody::FreezeRotationX)
        .Field("FreezeRotationY", &RigidBody::FreezeRotationY)
        .Field("FreezeRotationZ", &RigidBody::FreezeRotationZ)
        .Field("CollisionDetectionMode", &RigidBody::CollisionDetectionMode);
    // Size joins IsTrigger and Center, so a box ends up with three fields.
    ColliderType<BoxCollider>(registry).Field("Size", &BoxCollider::Size);
    ColliderType<SphereCollider>(registry).Field("Radius", &SphereCollider::Radius);
    ColliderType<CapsuleCollider>(registry)
        .Field("Radius", &CapsuleCollider::Radius)
        .Field("Height", &CapsuleCollider::Height)
        .Field("Axis", &CapsuleCollider::Axis);
    JointType<CharacterJoint>(registry)
        .Field("Axis", &CharacterJoint::Axis)
        .Field("SwingAxis", &CharacterJoint::SwingAxis)
        .Field("LowTwistLimit", &CharacterJoint::LowTwistLimit)
        .Field("HighTwistLimit", &CharacterJoint::HighTwistLimit)
        .Field("Swing1Limit", &CharacterJoint::Swing1Limit)
        .Field("Swing2Limit", &CharacterJoint::Swing2Limit);
    // A fixed joint has no fields of its own. The returned builder is dropped, as the registration
    // already happened inside JointType.
    JointType<FixedJoint>(registry);
}

}  // namespace engine
