#pragma once
// Delivery of contact and trigger events to components, after the step that
// found them.
//
// An event names its two colliders (and their bodies) by handle. Its hearers are
// the components of both sides that were live when the step found it, taken
// before any hook of the step runs: on each side those of the collider's object
// and then, when it is another object, of the body's object; side a is served
// before side b. A hook may deactivate, disable or destroy anything, the other
// side included: every hearer still hears the event unless it has been
// destroyed meanwhile.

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
