/*
 * Registers a joint with its world's physics state when enabled, and takes it out again when
 * disabled while still linked.
 */
#include "engine/physics/joints.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

void Joint::OnEnabled() {
    GetObject().GetWorld().System<PhysicsWorld>().State().AddJoint(*this);
}

void Joint::OnDisabled() {
    if (link_.Linked()) link_.world->State().RemoveJoint(*this);
}

}  // namespace engine
