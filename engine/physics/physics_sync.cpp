// Transforms into and out of the simulation. (The sweeps that catch trigger
// crossings a step would otherwise jump over are the simulation's own.)
//
// A transform's change count tells what moved: after writing a dynamic body's
// pose we keep the count, so a different count later means someone else moved it
// (a teleport, or a moved parent). Kinematic bodies, static colliders and
// triggers are pushed only when their count changed.

#include <algorithm>
#include <cmath>

#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_state.hpp"

namespace engine::detail {
namespace {

int Depth(const Object& object) {
    int depth = 0;
    for (const Object* parent = object.Parent(); parent; parent = parent->Parent())
        ++depth;
    return depth;
}

Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
           glm::scale(Mat4(1.0f), t.LocalScale());
}

// Transform::SetPositionAndRotation, without inverting the parent's matrix when
// the parent's scale is uniform (the usual case, and the hot path of write-back).
void PlaceInWorld(Transform& transform, const Pose& pose) {
    const Object* parent = transform.GetObject().Parent();
    if (!parent) {
        transform.SetLocalPositionAndRotation(pose.position, pose.rotation);
        return;
    }
    const Transform& frame = parent->transform;
    Vec3 scale = frame.LossyScale();
    if (scale.x != scale.y || scale.y != scale.z || scale.x == 0.0f) {
        transform.SetPositionAndRotation(pose.position, pose.rotation);
        return;
    }
    Quat inverse = glm::inverse(frame.Rotation());
    transform.SetLocalPositionAndRotation(inverse * (pose.position - frame.Position()) / scale.x,
                                          inverse * pose.rotation);
}

// Closer than this a transform set on a dynamic body is where the body already
// is (a parent set back to its own place, a script holding the body at its own
// spot): no teleport, so a sleeping body sleeps on.
constexpr float kSamePlace = 1e-5f;  // metres
constexpr float kSameTurn = 2e-7f;   // 1 - |cos| of half the angle between the rotations

bool SamePose(const Pose& a, const Pose& b) {
    return glm::length(a.position - b.position) <= kSamePlace &&
           std::abs(glm::dot(a.rotation, b.rotation)) >= 1.0f - kSameTurn;
}

}  // namespace

Pose WorldPose(const Object& object) {
    return {object.transform.Position(), object.transform.Rotation()};
}

bool PoseInBody(const Object& child, const Object& body_object, Pose& out) {
    Mat4 matrix(1.0f);
    Quat rotation = kIdentity;
    const Object* object = &child;
    for (; object && object != &body_object; object = object->Parent()) {
        matrix = LocalMatrix(object->transform) * matrix;
        rotation = object->transform.LocalRotation() * rotation;
    }
    if (!object) return false;
    // The body's frame carries no scale: its own scale goes into the offset.
    out = {body_object.transform.LossyScale() * Vec3(matrix[3]), glm::normalize(rotation)};
    return true;
}

void PhysicsState::PushTransforms(bool before_step) {
    for (BodyRecord& record : bodies)
        if (record.body && record.sim) PushBody(record, before_step);
    for (uint32_t slot = 0; slot < colliders.size(); ++slot)
        if (colliders[slot].collider && colliders[slot].bound) PushCollider(slot);
}

void PhysicsState::PushBody(BodyRecord& record, bool before_step) {
    const Transform& transform = *record.transform;
    uint64_t change = transform.ChangeCount();
    if (change != record.seen_change) {
        Pose pose = WorldPose(record.body->GetObject());
        if (record.kinematic) {
            sim.MoveTo(record.sim, pose);
            if (pose.position.y < KillHeight()) fallen.emplace_back(&record.body->GetObject());
        } else if (!SamePose(pose, sim.GetPose(record.sim))) {
            sim.Teleport(record.sim, pose);
            record.awake = true;
        }
        record.seen_change = change;
    }
    if (before_step) record.velocity_before_step = sim.LinearVelocity(record.sim);
}

void PhysicsState::PushCollider(uint32_t slot) {
    ColliderRecord& record = colliders[slot];
    const Object& object = record.collider->GetObject();
    uint64_t change = object.transform.ChangeCount();
    if (change == record.seen_change) return;
    record.seen_change = change;
    if (record.own) {
        Pose pose = WorldPose(object);
        pose.position += pose.rotation * record.local.position;
        if (pose != record.placed) {
            sim.MoveTo(record.own, pose);
            record.placed = pose;
        }
        return;
    }
    if (record.body == kNoSlot) return;
    BodyRecord& body = bodies[record.body];
    const Object& body_object = body.body->GetObject();
    if (&object == &body_object) return;
    Pose in_body;
    if (!PoseInBody(object, body_object, in_body)) {
        // No longer below its body: bound again at the next flush (not now: the
        // body's shapes must keep their numbering until they are rebuilt).
        record.rebind = true;
        registrations_changed = true;
        return;
    }
    if (in_body == record.placed) return;
    record.placed = in_body;
    ShapeDesc placed = Placed(record.local, in_body);
    sim.SetChildPose(body.sim, record.child, {placed.position, placed.rotation});
}

// Depths change only when the tree does: while nothing moved to another parent
// the order stands without a walk up from every body.
void PhysicsState::RefreshWriteOrder() {
    uint64_t hierarchy = owner.GetWorld().HierarchyChanges();
    if (!order_dirty && hierarchy == order_hierarchy) return;
    order_hierarchy = hierarchy;
    if (!order_dirty) {
        for (uint32_t slot : write_order) {
            if (Depth(bodies[slot].body->GetObject()) != bodies[slot].depth) {
                order_dirty = true;
                break;
            }
        }
    }
    if (!order_dirty) return;
    write_order.clear();
    for (uint32_t slot = 0; slot < bodies.size(); ++slot) {
        if (!bodies[slot].body) continue;
        bodies[slot].depth = Depth(bodies[slot].body->GetObject());
        write_order.push_back(slot);
    }
    // By depth, then slot: the order a stable sort of the slots would give.
    std::sort(write_order.begin(), write_order.end(), [&](uint32_t a, uint32_t b) {
        return bodies[a].depth != bodies[b].depth ? bodies[a].depth < bodies[b].depth : a < b;
    });
    order_dirty = false;
}

// Parents before children: a child's world pose is set through its parent's, so
// the parent must already stand where the simulation put it. A sleeping body is
// written too when a parent written before it dragged its transform along.
//
// Every awake body goes through here every step, and its record, simulated
// object and transform lie apart in memory: they are fetched a few bodies ahead
// (the simulated object's storage once its own address is at hand).
void PhysicsState::WriteBack() {
    RefreshWriteOrder();
    const float kill = KillHeight();
    constexpr std::size_t kNear = 4;
    constexpr std::size_t kFar = 8;
    std::size_t count = write_order.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kFar < count) {
            const BodyRecord& far = bodies[write_order[i + kFar]];
            __builtin_prefetch(far.sim);
            __builtin_prefetch(far.transform);  // its first line: the object's address
        }
        if (i + kNear < count) {
            const BodyRecord& near = bodies[write_order[i + kNear]];
            if (near.sim) sim.Prefetch(near.sim);
            if (near.transform) near.transform->Prefetch();
        }
        BodyRecord& record = bodies[write_order[i]];
        if (!record.sim || record.kinematic) continue;
        bool awake = sim.IsAwake(record.sim);
        bool was_awake = record.awake;
        record.awake = awake;
        Transform& transform = *record.transform;
        if (!awake && !was_awake && transform.ChangeCount() == record.seen_change) continue;
        Pose pose = sim.GetPose(record.sim);
        PlaceInWorld(transform, pose);
        record.seen_change = transform.ChangeCount();
        if (awake && pose.position.y < kill) fallen.emplace_back(&record.body->GetObject());
    }
}

float PhysicsState::KillHeight() const {
    if (kill_height) return *kill_height;
    if (std::isinf(lowest_static)) return -std::numeric_limits<float>::infinity();
    return lowest_static - PhysicsWorld::kKillDepth;
}

// After the step's events: the hooks have seen the body's last contacts. Only
// awake or moved bodies are ever listed, so a sleeping pile costs nothing here.
void PhysicsState::SwitchOffFallen() {
    if (fallen.empty()) return;
    std::vector<Ref<Object>> objects;
    objects.swap(fallen);  // switching off removes bodies: the list must not change under us
    for (const Ref<Object>& object : objects)
        if (object && object->ActiveSelf()) object->SetActive(false);
}

}  // namespace engine::detail
