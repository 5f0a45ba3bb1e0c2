#include "engine/physics/contact_dispatch.hpp"

#include "engine/core/object.hpp"

namespace engine::detail {
namespace {

// Calls `hook` on the live components of `object`. Indexes rather than iterators:
// a hook may add components to the object (they wait for the next event).
template <class Hook>
void ForLiveComponents(Object& object, Hook&& hook) {
    Ref<Object> alive(&object);
    std::size_t count = object.Components().size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!alive || i >= object.Components().size()) return;
        Component& component = *object.Components()[i];
        if (component.IsActiveAndEnabled()) hook(component);
    }
}

template <class Hook>
void ForSide(Collider& collider, RigidBody* body, Hook&& hook) {
    Object& collider_object = collider.GetObject();
    ForLiveComponents(collider_object, hook);
    if (body && &body->GetObject() != &collider_object) ForLiveComponents(body->GetObject(), hook);
}

Contact SeenFrom(const PhysicsEvent& event, Collider& self, Collider& other, RigidBody* self_body,
                 RigidBody* other_body, bool mirrored) {
    Contact contact;
    contact.this_collider = &self;
    contact.other_collider = &other;
    contact.this_body = self_body;
    contact.other_body = other_body;
    contact.struck_object = other_body ? &other_body->GetObject() : &other.GetObject();
    float sign = mirrored ? -1.0f : 1.0f;
    contact.relative_velocity = event.relative_velocity * sign;
    contact.impulse = event.impulse * sign;
    contact.point_count = event.point_count;
    for (int i = 0; i < event.point_count; ++i) {
        contact.points[i] = event.points[i];
        contact.points[i].normal *= sign;
    }
    return contact;
}

void DeliverContact(const PhysicsEvent& event) {
    for (int side = 0; side < 2; ++side) {
        Collider* self = side == 0 ? event.a.Get() : event.b.Get();
        Collider* other = side == 0 ? event.b.Get() : event.a.Get();
        if (!self || !other) return;
        RigidBody* self_body = side == 0 ? event.body_a.Get() : event.body_b.Get();
        RigidBody* other_body = side == 0 ? event.body_b.Get() : event.body_a.Get();
        Contact contact = SeenFrom(event, *self, *other, self_body, other_body, side == 1);
        ForSide(*self, self_body,
                [&](Component& component) { ComponentHooks::Contact(component, contact); });
    }
}

void DeliverTrigger(const PhysicsEvent& event) {
    bool enter = event.kind == PhysicsEvent::Kind::TriggerEnter;
    for (int side = 0; side < 2; ++side) {
        Collider* self = side == 0 ? event.a.Get() : event.b.Get();
        Collider* other = side == 0 ? event.b.Get() : event.a.Get();
        if (!self || !other) return;
        RigidBody* self_body = side == 0 ? event.body_a.Get() : event.body_b.Get();
        ForSide(*self, self_body, [&](Component& component) {
            if (enter) {
                ComponentHooks::TriggerEnter(component, *other);
            } else {
                ComponentHooks::TriggerExit(component, *other);
            }
        });
    }
}

}  // namespace

void DeliverEvents(std::span<const PhysicsEvent> events) {
    for (const PhysicsEvent& event : events) {
        if (event.kind == PhysicsEvent::Kind::Contact) {
            DeliverContact(event);
        } else {
            DeliverTrigger(event);
        }
    }
}

}  // namespace engine::detail
