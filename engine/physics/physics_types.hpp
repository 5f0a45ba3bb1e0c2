#pragma once
// Every component type of engine/physics, in one list, for whatever registers
// component types by name (the data registry): visit each with
// `PhysicsComponentTypes::ForEach([]<class T>() { ... })`.

#include "engine/physics/collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

template <class... Types>
struct ComponentTypeList {
    template <class Visit>
    static void ForEach(Visit&& visit) {
        (visit.template operator()<Types>(), ...);
    }
};

using PhysicsComponentTypes = ComponentTypeList<RigidBody, BoxCollider, SphereCollider,
                                                CapsuleCollider, CharacterJoint, FixedJoint>;

}  // namespace engine
