// From the simulation's contact manifolds (and the sweeps) to the events of a
// step, and their delivery.

#include <algorithm>

#include "engine/physics/collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/physics_state.hpp"

namespace engine::detail {

void PhysicsState::BreakJoints() {
    for (uint32_t slot = 0; slot < joints.size(); ++slot) {
        JointRecord& record = joints[slot];
        if (!record.sim || !sim.IsBroken(record.sim)) continue;
        TearDownJoint(slot);
        record.joint->broken_ = true;
    }
}

// Each side of a touch leads through its body's record and shape list to its
// collider's record, three places apart in memory for every touch: each is
// fetched a few touches ahead of its use, once the one before it is at hand.
void PhysicsState::PrefetchSide(SimUser user, int child, int stage) const {
    if (!user.is_body) {
        if (stage == 0) __builtin_prefetch(&colliders[user.slot]);
        return;
    }
    const BodyRecord& body = bodies[user.slot];
    if (stage == 0) {
        __builtin_prefetch(&body);
    } else if (stage == 1) {
        __builtin_prefetch(body.shapes.data() + std::max(child, 0));
    } else {
        uint32_t slot = ColliderSlot({user, child});
        if (slot != kNoSlot) __builtin_prefetch(&colliders[slot]);
    }
}

void PhysicsState::AddTouchCandidates() {
    constexpr std::array<std::size_t, 3> kAhead = {9, 6, 3};
    for (std::size_t i = 0; i < touches.size(); ++i) {
        for (int stage = 0; stage < 3; ++stage) {
            if (i + kAhead[stage] >= touches.size()) continue;
            const Touch& ahead = touches[i + kAhead[stage]];
            PrefetchSide(ahead.a, ahead.child_a, stage);
            PrefetchSide(ahead.b, ahead.child_b, stage);
        }
        const Touch& touch = touches[i];
        uint32_t slot_a = ColliderSlot({touch.a, touch.child_a});
        uint32_t slot_b = ColliderSlot({touch.b, touch.child_b});
        if (slot_a == kNoSlot || slot_b == kNoSlot) continue;
        const ColliderRecord& a = colliders[slot_a];
        const ColliderRecord& b = colliders[slot_b];
        pairs.Add(PairTracker::Make(a.id, slot_a, b.id, slot_b, a.trigger || b.trigger, touch.deep,
                                    static_cast<int>(i)));
    }
}

PhysicsEvent PhysicsState::MakeEvent(const PairCandidate& pair, PhysicsEvent::Kind kind) const {
    PhysicsEvent event;
    event.kind = kind;
    Collider* a = colliders[pair.slot_a].collider;
    Collider* b = colliders[pair.slot_b].collider;
    event.a = a;
    event.b = b;
    event.body_a = BodyOfCollider(*a);
    event.body_b = BodyOfCollider(*b);
    return event;
}

void PhysicsState::FillContact(const PairCandidate& pair, PhysicsEvent& event) const {
    auto velocity = [&](uint32_t collider) {
        uint32_t body = colliders[collider].body;
        return body == kNoSlot ? Vec3(0.0f) : bodies[body].velocity_before_step;
    };
    event.relative_velocity = velocity(pair.slot_a) - velocity(pair.slot_b);
    if (pair.touch < 0) return;
    std::array<TouchPoint, Contact::kMaxPoints> points;
    int count = sim.ReadPoints(touches[pair.touch], points);
    // The touch's normals point from its second object to its first.
    float towards_a = pair.swapped ? -1.0f : 1.0f;
    for (int i = 0; i < count; ++i) {
        ContactPoint& point = event.points[i];
        point.point = points[i].point;
        point.normal = points[i].normal_on_b * towards_a;
        point.separation = points[i].distance;
        point.impulse = points[i].impulse;
        event.impulse += point.normal * point.impulse;
    }
    event.point_count = count;
}

bool PhysicsState::ActiveInLastStep(uint32_t collider_slot) const {
    const ColliderRecord& record = colliders[collider_slot];
    const SimObject* object = record.own;
    if (!object && record.body != kNoSlot) object = bodies[record.body].sim;
    return !object || sim.ActiveInLastStep(object);
}

// Pairs at rest (both sides asleep, or asleep on a static collider) are left out
// of the collect: the library did not touch their contacts, so they go on as
// they were without being read again. When one of those may have ended since,
// every pair is read once more.
void PhysicsState::FindEvents() {
    touches.clear();
    bool left_out = sim.CollectTouches(touches, true);
    if (!left_out) pairs.WakeResting();
    AddTouchCandidates();
    entered.clear();
    exited.clear();
    PairTracker::Resting resting = [this](const PairCandidate& pair) {
        return !ActiveInLastStep(pair.slot_a) && !ActiveInLastStep(pair.slot_b);
    };
    pairs.Finish(
        [this](uint32_t slot, uint32_t id) {
            return slot < colliders.size() && colliders[slot].collider &&
                   colliders[slot].id == id && colliders[slot].bound;
        },
        left_out ? &resting : nullptr, entered, exited);
    // Read everything now: a delivered hook may change what the simulation holds.
    events.clear();
    for (const PairCandidate& pair : entered) {
        if (pair.trigger) continue;
        events.push_back(MakeEvent(pair, PhysicsEvent::Kind::Contact));
        FillContact(pair, events.back());
    }
    for (const PairCandidate& pair : entered)
        if (pair.trigger) events.push_back(MakeEvent(pair, PhysicsEvent::Kind::TriggerEnter));
    for (const PairCandidate& pair : exited)
        if (pair.trigger) events.push_back(MakeEvent(pair, PhysicsEvent::Kind::TriggerExit));
}

void PhysicsState::Deliver() {
    if (events.empty()) return;
    std::vector<PhysicsEvent> delivering;
    delivering.swap(events);
    DeliverEvents(delivering);
    // Keep the buffer's capacity for the next step.
    delivering.clear();
    if (events.empty()) events.swap(delivering);
}

}  // namespace engine::detail
