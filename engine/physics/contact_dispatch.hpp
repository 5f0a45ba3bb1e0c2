#pragma once
// Delivery of contact and trigger events to components, after the step that
// found them.
//
// An event names its two colliders (and their bodies) by handle; each is looked
// up again before each delivery, so a hook may deactivate, disable or destroy
// anything, its own object included. A side's event goes to the live components
// of the collider's object and then, when it is another object, of the body's
// object. Side a is served before side b.

#include <span>

#include "engine/core/handle.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine::detail {

struct PhysicsEvent {
    enum class Kind : uint8_t { Contact, TriggerEnter, TriggerExit };
    Kind kind = Kind::Contact;
    Ref<Collider> a;
    Ref<Collider> b;
    Ref<RigidBody> body_a;
    Ref<RigidBody> body_b;
    // Contacts only, seen from a: normals from b towards a, velocity of a minus b,
    // impulse on a.
    std::array<ContactPoint, Contact::kMaxPoints> points{};
    int point_count = 0;
    Vec3 relative_velocity{0.0f};
    Vec3 impulse{0.0f};
};

void DeliverEvents(std::span<const PhysicsEvent> events);

}  // namespace engine::detail
