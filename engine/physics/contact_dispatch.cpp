#include "engine/physics/contact_dispatch.hpp"

#include <vector>

#include "engine/core/object.hpp"

namespace engine::detail {
namespace {

// A component that hears one event, and from which side.
struct Recipient {
    Ref<Component> component;
    int side = 0;
};

// The live components of `object`, appended in order.
void CollectLive(Object& object, int side, std::vector<Recipient>& out) {
    for (const auto& component : object.Components())
        if (component->IsActiveAndEnabled()) out.push_back({component.get(), side});
}

// A side's hearers: its collider's object, then its body's when that is another.
void CollectSide(Collider* collider, RigidBody* body, int side, std::vector<Recipient>& out) {
    if (!collider) return;
    Object& collider_object = collider->GetObject();
    CollectLive(collider_object, side, out);
    if (body && &body->GetObject() != &collider_object) CollectLive(body->GetObject(), side, out);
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

// Both views come from what the step found.
void DeliverContact(const PhysicsEvent& event, std::span<const Recipient> hearers) {
    Collider* a = event.a.Get();
    Collider* b = event.b.Get();
    if (!a || !b) return;
    RigidBody* body_a = event.body_a.Get();
    RigidBody* body_b = event.body_b.Get();
    const Contact seen[2] = {SeenFrom(event, *a, *b, body_a, body_b, false),
                             SeenFrom(event, *b, *a, body_b, body_a, true)};
    for (const Recipient& hearer : hearers)
        if (Component* component = hearer.component.Get())
            ComponentHooks::Contact(*component, seen[hearer.side]);
}

void DeliverTrigger(const PhysicsEvent& event, std::span<const Recipient> hearers) {
    Collider* a = event.a.Get();
    Collider* b = event.b.Get();
    if (!a || !b) return;
    Collider* other[2] = {b, a};
    bool enter = event.kind == PhysicsEvent::Kind::TriggerEnter;
    for (const Recipient& hearer : hearers) {
        Component* component = hearer.component.Get();
        if (!component) continue;
        if (enter) {
            ComponentHooks::TriggerEnter(*component, *other[hearer.side]);
        } else {
            ComponentHooks::TriggerExit(*component, *other[hearer.side]);
        }
    }
}

}  // namespace

// Every event's hearers are taken before any hook runs: a hook may switch off,
// disable or destroy anything, the other side of its own event or the sides of
// later events included, and each of them still hears what it was live for when
// the step found it. Only a component destroyed meanwhile is skipped (until the
// frame ends it still resolves, so in practice none is). The buffers are reused
// from call to call; a nested call would simply start with empty ones.
void DeliverEvents(std::span<const PhysicsEvent> events) {
    static thread_local std::vector<Recipient> spare_hearers;
    static thread_local std::vector<std::size_t> spare_starts;
    std::vector<Recipient> hearers = std::move(spare_hearers);
    std::vector<std::size_t> starts = std::move(spare_starts);
    hearers.clear();
    starts.clear();
    for (const PhysicsEvent& event : events) {
        starts.push_back(hearers.size());
        if (!event.a || !event.b) continue;  // a side is gone: nobody hears it
        CollectSide(event.a.Get(), event.body_a.Get(), 0, hearers);
        CollectSide(event.b.Get(), event.body_b.Get(), 1, hearers);
    }
    starts.push_back(hearers.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        std::span<const Recipient> own(hearers.data() + starts[i], starts[i + 1] - starts[i]);
        if (events[i].kind == PhysicsEvent::Kind::Contact) {
            DeliverContact(events[i], own);
        } else {
            DeliverTrigger(events[i], own);
        }
    }
    spare_hearers = std::move(hearers);
    spare_starts = std::move(starts);
}

}  // namespace engine::detail
