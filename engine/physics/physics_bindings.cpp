// Registration of bodies, colliders and joints, and how they are built into the
// simulation. Components register when enabled and leave when disabled; building
// waits for the next flush (before a step or a query), because a component added
// at run time is enabled inside AddComponent, before its fields are set.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/log.hpp"

namespace engine::detail {
namespace {

constexpr float kMinMass = 1e-4f;             // kilograms
constexpr uint32_t kFetchFar = 8;             // records ahead: a component's storage
constexpr uint32_t kFetchNear = 4;            // records ahead: its object's
constexpr float kDefaultSweptRadius = 0.05f;  // metres, for a continuous body without shapes

// A record as new, keeping the storage of its lists.
template <class Record>
void Renew(Record& record) {
    record = Record{};
}

template <>
void Renew(BodyRecord& record) {
    // The lists are moved out first because assigning a fresh record would drop their storage.
    // Cleared and moved back, they let a reused slot fill up again without allocating.
    std::vector<uint32_t> shapes = std::move(record.shapes);
    std::vector<uint32_t> triggers = std::move(record.triggers);
    std::vector<uint32_t> joints = std::move(record.joints);
    record = BodyRecord{};
    shapes.clear();
    triggers.clear();
    joints.clear();
    record.shapes = std::move(shapes);
    record.triggers = std::move(triggers);
    record.joints = std::move(joints);
}

template <class Record>
uint32_t Allocate(std::vector<Record>& records, std::vector<uint32_t>& free) {
    // The slot freed last is reused before the vector grows. Growing may move the records, so
    // callers keep slots, not references, across a call.
    if (free.empty()) {
        records.emplace_back();
        return static_cast<uint32_t>(records.size() - 1);
    }
    uint32_t slot = free.back();
    free.pop_back();
    Renew(records[slot]);
    return slot;
}

uint64_t KeyOf(const Component& component) {
    Handle handle = component.GetHandle();
    return (uint64_t{handle.index} << 32) | handle.generation;
}

// ReconcileBodies compares this snapshot with the one last applied, so a field left out here would
// change without reaching the simulation.
BodyFields ReadFields(const RigidBody& body) {
    return {body.Mass,
            body.Drag,
            body.AngularDrag,
            body.RollingFriction,
            body.UseGravity,
            body.IsKinematic,
            {body.FreezePositionX, body.FreezePositionY, body.FreezePositionZ, body.FreezeRotationX,
             body.FreezeRotationY, body.FreezeRotationZ},
            body.CollisionDetectionMode};
}

// The library multiplies velocities by (1 - d)^seconds each step; Drag asks for a
// division by (1 + drag * step).
float DampingFor(float drag, float step_seconds) {
    if (!(drag > 0.0f)) return 0.0f;
    // Solves (1 - d)^step = 1 / (1 + drag * step) for 1 - d. With drag 1 and a step of 0.02 s,
    // kept is 1.02^-50, about 0.37, so d is about 0.63; over one step the velocity is then
    // multiplied by 0.37^0.02, about 0.98, which is 1 / 1.02.
    float kept = std::pow(1.0f + drag * step_seconds, -1.0f / step_seconds);
    return std::clamp(1.0f - kept, 0.0f, 1.0f);
}

Vec3 Unfrozen(bool x, bool y, bool z) {
    return {x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f};
}

// Puts the shape's offset into the pose. The shape handed over with this pose goes through
// AtOrigin, or the offset would count twice.
Pose OwnPose(const Object& object, const ShapeDesc& local) {
    Pose pose = WorldPose(object);
    pose.position += pose.rotation * local.position;
    return pose;
}

ShapeDesc AtOrigin(ShapeDesc shape) {
    shape.position = Vec3(0.0f);
    shape.rotation = kIdentity;
    return shape;
}

// Twist axis x, swing axis z (swing 1), y between them; a degenerate swing axis is
// replaced by any normal to the twist axis.
Quat JointBasis(Vec3 axis, Vec3 swing_axis) {
    Vec3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : kRight;
    // Taking away the part along x leaves z at right angles to it. What remains is near zero when
    // the swing axis is parallel to the twist axis or is zero itself, and the next line then picks
    // a substitute.
    Vec3 z = swing_axis - x * glm::dot(x, swing_axis);
    if (glm::length(z) < 1e-6f) z = glm::cross(x, std::fabs(x.y) < 0.9f ? kUp : kRight);
    z = glm::normalize(z);
    Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace

// The radius of the largest sphere around the shape's centre that fits inside it: a box with half
// extents 2, 0.5 and 1 gives 0.5. ParamsFor derives the continuous collision settings from it.
float InnerRadius(const ShapeDesc& shape) {
    switch (shape.kind) {
        case ShapeDesc::Kind::Box:
            return std::min({shape.half_extents.x, shape.half_extents.y, shape.half_extents.z});
        case ShapeDesc::Kind::Sphere:
        case ShapeDesc::Kind::Capsule:
            return shape.radius;
    }
    return 0.0f;
}

// How far the shape extends below its centre once rotated. For a box, each half extent counts by
// the vertical part of its axis: a cube of half extent 1 turned 45 degrees about z reaches 0.71 +
// 0.71 = 1.41. A capsule lying flat reaches just its radius.
float ReachBelow(const ShapeDesc& shape, Quat rotation) {
    glm::mat3 axes = glm::mat3_cast(rotation);  // column i: the shape's axis i in the world
    switch (shape.kind) {
        case ShapeDesc::Kind::Box:
            return std::abs(axes[0].y) * shape.half_extents.x +
                   std::abs(axes[1].y) * shape.half_extents.y +
                   std::abs(axes[2].y) * shape.half_extents.z;
        case ShapeDesc::Kind::Sphere:
            return shape.radius;
        case ShapeDesc::Kind::Capsule:
            return shape.radius + 0.5f * shape.cylinder_height * std::abs(axes[shape.axis].y);
    }
    return 0.0f;
}

PhysicsState::PhysicsState(PhysicsWorld& owner) : owner(owner) {
    sim.SetGravity(gravity);
    sim.SetLayerMasks(layers.Masks());
}

// Normally empty by now (components leave before the world's systems go); any
// component still linked is unlinked so that it never calls into a dead world.
PhysicsState::~PhysicsState() {
    // Joints go before the bodies they hold. Freed slots have null pointers and are passed over in
    // all three loops.
    for (JointRecord& record : joints) {
        if (record.sim) sim.DestroyJoint(record.sim);
        if (record.joint) record.joint->link_.Clear();
    }
    for (ColliderRecord& record : colliders) {
        if (record.own) sim.Destroy(record.own);
        if (record.collider) record.collider->link_.Clear();
    }
    for (BodyRecord& record : bodies) {
        if (record.sim) sim.Destroy(record.sim);
        if (record.body) record.body->link_.Clear();
    }
}

// Registration ------------------------------------------------------------------

void PhysicsState::AddBody(RigidBody& body) {
    registrations_changed = true;
    uint32_t slot = Allocate(bodies, free_bodies);
    bodies[slot].body = &body;
    bodies[slot].transform = &body.GetTransform();
    // Bodies and colliders draw on the same counter, so a reused slot still gets an id of its own.
    bodies[slot].id = next_id++;
    // The link must be set before the walk below, because FindOwner accepts only bodies linked to
    // this world.
    body.link_.world = &owner;
    body.link_.slot = slot;
    ++live_bodies;
    order_dirty = true;
    // Colliders already built below this body may belong to it now.
    body.GetObject().VisitTree([&](Object& object) {
        if (!object.ActiveInHierarchy()) return false;
        for (const auto& component : object.Components()) {
            auto* collider = dynamic_cast<Collider*>(component.get());
            if (!collider || !collider->link_.Linked()) continue;
            ColliderRecord& record = colliders[collider->link_.slot];
            // Lets go of colliders whose nearest body is now this one, whether they were static or
            // belonged to a body further up. Those under a nearer body keep it. ReconcileColliders
            // binds the released ones at the next flush.
            if (record.bound && FindOwner(*collider) == &body) Unbind(collider->link_.slot);
        }
        return true;
    });
}

void PhysicsState::RemoveBody(RigidBody& body) {
    registrations_changed = true;
    uint32_t slot = body.link_.slot;
    // Each tear-down takes the joint out of this list.
    while (!bodies[slot].joints.empty())
        TearDownJoint(bodies[slot].joints.back());
    // Done while the record still has its lists, which Unbind edits. The colliders stay
    // registered, and the next flush binds them to a body further up or on their own.
    UnbindBodyColliders(slot);
    // Parked rather than destroyed, so that CreateBody can take the simulation object back if the
    // same component is enabled again.
    if (bodies[slot].sim) Park(body, bodies[slot].sim);
    Renew(bodies[slot]);
    free_bodies.push_back(slot);
    body.link_.Clear();
    --live_bodies;
    order_dirty = true;
}

void PhysicsState::AddCollider(Collider& collider) {
    registrations_changed = true;
    uint32_t slot = Allocate(colliders, free_colliders);
    colliders[slot].collider = &collider;
    colliders[slot].id = next_id++;
    collider.link_.world = &owner;
    collider.link_.slot = slot;
    ++live_colliders;
}

void PhysicsState::RemoveCollider(Collider& collider) {
    registrations_changed = true;
    uint32_t slot = collider.link_.slot;
    // Unbind needs the record's simulation object and body slot, so it runs before the record is
    // renewed.
    if (colliders[slot].bound) Unbind(slot);
    Renew(colliders[slot]);
    free_colliders.push_back(slot);
    collider.link_.Clear();
    --live_colliders;
}

void PhysicsState::AddJoint(Joint& joint) {
    registrations_changed = true;
    uint32_t slot = Allocate(joints, free_joints);
    joints[slot].joint = &joint;
    joint.link_.world = &owner;
    joint.link_.slot = slot;
    // BuildJoints passes over broken joints, so clearing the flag is what lets a joint hold again
    // after it is re-enabled.
    joint.broken_ = false;
}

void PhysicsState::RemoveJoint(Joint& joint) {
    registrations_changed = true;
    uint32_t slot = joint.link_.slot;
    TearDownJoint(slot);
    // Wiped after the tear-down, which needs the two body slots. The fresh record also forgets the
    // stored frames, so a joint enabled again holds the pose of that time.
    joints[slot] = JointRecord{};
    free_joints.push_back(slot);
    joint.link_.Clear();
}

// Lookups ---------------------------------------------------------------------------

BodyRecord* PhysicsState::BodyOf(const RigidBody& body) {
    // Null for a body that is not registered in this world. The pointer returned below leads into
    // a vector and may dangle after the next AddBody.
    if (body.link_.world != &owner) return nullptr;
    return &bodies[body.link_.slot];
}

SimObject* PhysicsState::SimOf(const RigidBody& body) {
    BodyRecord* record = BodyOf(body);
    if (!record) return nullptr;
    // A body enabled since the last flush has no simulation object yet. Flushing builds it along
    // with everything else that is pending; it fills existing records without adding any, so
    // `record` stays valid.
    if (!record->sim) Flush();
    return record->sim;
}

RigidBody* PhysicsState::BodyOfCollider(const Collider& collider) const {
    if (collider.link_.world != &owner) return nullptr;
    uint32_t body = colliders[collider.link_.slot].body;
    return body == kNoSlot ? nullptr : bodies[body].body;
}

uint32_t PhysicsState::ColliderSlot(ShapeRef ref) const {
    // An object of a collider's own carries the collider's slot. A body's object carries the
    // body's slot, and the child number then indexes its shape list in the order PlaceShapes used;
    // a child outside the list gives kNoSlot.
    if (!ref.user.is_body) return ref.user.slot;
    const std::vector<uint32_t>& shapes = bodies[ref.user.slot].shapes;
    return ref.child >= 0 && ref.child < static_cast<int>(shapes.size()) ? shapes[ref.child]
                                                                         : kNoSlot;
}

RigidBody* PhysicsState::FindOwner(const Collider& collider) const {
    // The search starts at the collider's own object and climbs, so the nearest body wins. A body
    // that is disabled or not linked to this world is passed over, and one further up may own the
    // collider instead.
    for (const Object* object = &collider.GetObject(); object; object = object->Parent()) {
        for (const auto& component : object->Components()) {
            auto* body = dynamic_cast<RigidBody*>(component.get());
            if (body && body->link_.world == &owner) return body;
        }
    }
    return nullptr;
}

// Characters ------------------------------------------------------------------------

namespace {

uint64_t CharacterKey(const Object& object) {
    Handle handle = object.GetHandle();
    return (uint64_t{handle.index} << 32) | handle.generation;
}

}  // namespace

void PhysicsState::AddCharacter(const Object& root) {
    // A root that is already registered keeps its number, and no new number is used up.
    if (!characters.emplace(CharacterKey(root), next_character).second) return;
    ++next_character;
    characters_changed = true;
}

void PhysicsState::RemoveCharacter(const Object& root) {
    if (characters.erase(CharacterKey(root)) > 0) characters_changed = true;
}

// The nearest character root at or above `object`: a few steps up a shallow tree.
uint32_t PhysicsState::CharacterOf(const Object& object) const {
    // Zero stands for belonging to no character.
    if (characters.empty()) return 0;
    for (const Object* at = &object; at; at = at->Parent()) {
        auto found = characters.find(CharacterKey(*at));
        if (found != characters.end()) return found->second;
    }
    return 0;
}

void PhysicsState::RefreshCharacters() {
    characters_changed = false;
    // Solid colliders of a body have no simulation object of their own and are covered by their
    // body's in the second loop. A record with a simulation object also has its component, so
    // freed slots are skipped.
    for (ColliderRecord& record : colliders)
        if (record.own) sim.SetCharacter(record.own, CharacterOf(record.collider->GetObject()));
    for (BodyRecord& record : bodies)
        if (record.sim) sim.SetCharacter(record.sim, CharacterOf(record.body->GetObject()));
}

// Flush -----------------------------------------------------------------------------

// Colliders are bound before new bodies are built, so that a new body is made
// once, with all its shapes.
void PhysicsState::Flush() {
    if (characters_changed) RefreshCharacters();
    ReconcileBodies();
    ReconcileColliders();
    for (uint32_t slot = 0; slot < bodies.size(); ++slot) {
        if (!bodies[slot].body) continue;
        // CreateBody already takes in the current shapes, so just the bodies built earlier need
        // theirs replaced.
        if (!bodies[slot].sim) {
            CreateBody(slot);
        } else if (bodies[slot].shapes_dirty) {
            RebuildShapes(slot);
        }
    }
    // Joints come last because BuildJoint needs the simulation objects of the bodies it connects.
    BuildJoints();
    registrations_changed = false;
}

// The two passes below read every body's and collider's fields each step: the
// components are fetched a few records ahead, their objects once the component
// is at hand.
void PhysicsState::ReconcileBodies() {
    for (uint32_t slot = 0; slot < bodies.size(); ++slot) {
        if (slot + kFetchFar < bodies.size()) __builtin_prefetch(bodies[slot + kFetchFar].body);
        if (slot + kFetchNear < bodies.size() && bodies[slot + kFetchNear].body)
            __builtin_prefetch(&bodies[slot + kFetchNear].body->GetObject());
        BodyRecord& record = bodies[slot];
        // Freed slots and bodies not built yet are skipped; CreateBody reads the fields and the
        // layer of the latter itself.
        if (!record.body || !record.sim) continue;
        if (ReadFields(*record.body) != record.fields) ApplyFields(slot);
        // The layer belongs to the object and is not part of BodyFields, so it is compared
        // separately.
        int layer = record.body->GetObject().Layer();
        if (layer != record.layer) {
            record.layer = layer;
            sim.SetGroup(record.sim, record.kinematic ? SimGroup::Kinematic : SimGroup::Dynamic,
                         layer);
        }
    }
}

namespace {

BodyParams ParamsFor(const BodyFields& fields, float inner_radius, float step_seconds) {
    BodyParams params;
    // A zero or negative mass is raised to kMinMass here; WarnIfMassless tells the user about it.
    params.mass = std::max(fields.mass, kMinMass);
    params.linear_damping = DampingFor(fields.drag, step_seconds);
    params.angular_damping = DampingFor(fields.angular_drag, step_seconds);
    params.rolling_friction = std::max(fields.rolling_friction, 0.0f);
    params.use_gravity = fields.use_gravity;
    params.linear_factor = Unfrozen(fields.freeze[0], fields.freeze[1], fields.freeze[2]);
    params.angular_factor = Unfrozen(fields.freeze[3], fields.freeze[4], fields.freeze[5]);
    if (fields.mode == CollisionDetection::Continuous) {
        // A body moving less than half its inner radius per step cannot tunnel.
        params.ccd_swept_radius = inner_radius;
        // For an inner radius of 0.5 m the threshold is 0.25 m.
        params.ccd_motion_threshold = 0.5f * inner_radius;
    }
    return params;
}

void WarnIfMassless(BodyRecord& record) {
    // A kinematic body may have any mass without a warning. The flag limits the message to one per
    // registration, since ApplyFields calls this after every field change.
    if (record.fields.mass > 0.0f || record.fields.kinematic || record.warned_mass) return;
    Log::Warning("the RigidBody of \"" + record.body->GetObject().Name() + "\" has mass " +
                 std::to_string(record.fields.mass) + "; give it a positive mass");
    record.warned_mass = true;
}

}  // namespace

void PhysicsState::CreateBody(uint32_t slot) {
    BodyRecord& record = bodies[slot];
    Object& object = record.body->GetObject();
    record.fields = ReadFields(*record.body);
    WarnIfMassless(record);
    record.kinematic = record.fields.kinematic;
    record.continuous = record.fields.mode == CollisionDetection::Continuous;
    record.layer = object.Layer();
    // The parameters depend on the shape list, which is complete because Flush binds the colliders
    // first.
    BodyParams params = ParamsFor(record.fields, InnerRadiusOf(record), step_seconds);
    Pose pose = WorldPose(object);
    // The span points into the shared placed_shapes buffer, so it must be used before PlaceShapes
    // runs for another body.
    std::span<const ShapeDesc> shapes = PlaceShapes(slot);
    // The slot and the true flag are what ColliderSlot later reads back from a hit. Unpark hands
    // over the object this component left behind earlier, or null when there is none.
    record.sim = sim.Create(
        {slot, true}, record.kinematic ? SimGroup::Kinematic : SimGroup::Dynamic, record.layer,
        record.id, CharacterOf(object), pose, shapes, &params, Unpark(*record.body));
    record.seen_change = object.transform.ChangeCount();
    record.shapes_dirty = false;
    // Triggers may have been bound earlier in this flush, before this body's kinematic and
    // continuous flags were known, so they get their sweep setting now.
    SetSwept(slot);
}

void PhysicsState::ApplyFields(uint32_t slot) {
    BodyRecord& record = bodies[slot];
    record.fields = ReadFields(*record.body);
    WarnIfMassless(record);
    if (record.fields.kinematic != record.kinematic) {
        record.kinematic = record.fields.kinematic;
        // Sweeps of a kinematic body start from where it stands now; a transform moved
        // in the same frame is still pushed (teleport or move) before the step.
        sim.SetGroup(record.sim, record.kinematic ? SimGroup::Kinematic : SimGroup::Dynamic,
                     record.layer);
    }
    // Updated before SetSwept, which decides from the kinematic and continuous flags in the
    // record.
    record.continuous = record.fields.mode == CollisionDetection::Continuous;
    sim.SetBodyParams(record.sim, ParamsFor(record.fields, InnerRadiusOf(record), step_seconds));
    SetSwept(slot);
}

void PhysicsState::SetSwept(uint32_t body_slot) {
    const BodyRecord& record = bodies[body_slot];
    // Triggers on a body move with it, so they are swept whenever the body is.
    bool swept = record.kinematic || record.continuous;
    if (record.sim) sim.SetSwept(record.sim, swept);
    for (uint32_t trigger : record.triggers)
        if (colliders[trigger].own) sim.SetSwept(colliders[trigger].own, swept);
}

float PhysicsState::InnerRadiusOf(const BodyRecord& record) const {
    // Without shapes the minimum below would stay infinite, and the swept radius with it.
    if (record.shapes.empty()) return kDefaultSweptRadius;
    float radius = std::numeric_limits<float>::infinity();
    for (uint32_t slot : record.shapes)
        radius = std::min(radius, InnerRadius(colliders[slot].local));
    return radius;
}

void PhysicsState::ReconcileColliders() {
    for (uint32_t slot = 0; slot < colliders.size(); ++slot) {
        if (slot + kFetchFar < colliders.size())
            __builtin_prefetch(colliders[slot + kFetchFar].collider);
        if (slot + kFetchNear < colliders.size() && colliders[slot + kFetchNear].collider)
            colliders[slot + kFetchNear].collider->GetObject().transform.Prefetch();
        ColliderRecord& record = colliders[slot];
        if (!record.collider) continue;
        Collider& collider = *record.collider;
        Object& object = collider.GetObject();
        // The trigger flag decides whether the collider is a shape of its body or an object of its
        // own, and a new parent may mean another owner. Neither can be patched in place, so the
        // collider is released and bound afresh just below.
        if (record.bound && (record.rebind || collider.IsTrigger != record.trigger ||
                             object.Parent() != record.parent)) {
            Unbind(slot);
        }
        if (!record.bound) {
            // Bind reads the shape, layer and parent anew, which leaves nothing to compare for
            // this collider.
            Bind(slot);
            continue;
        }
        // The description includes the world scale, so a change of scale is noticed here as well
        // as a change of the collider's own fields.
        ShapeDesc local = collider.Describe(object.transform.LossyScale());
        if (local != record.local) {
            record.local = local;
            if (record.own) {
                ShapeDesc shape = AtOrigin(local);
                sim.SetShapes(record.own, {&shape, 1});
                record.seen_change = ~uint64_t{0};  // the centre may have moved: push again
            } else if (record.body != kNoSlot) {
                // Just marked: Flush rebuilds the body once after this pass, however many of its
                // colliders changed.
                bodies[record.body].shapes_dirty = true;
            }
        }
        // A solid collider on a body has no object of its own; there the body's layer counts, and
        // ReconcileBodies follows that.
        if (record.own && object.Layer() != record.layer) {
            record.layer = object.Layer();
            // Something solid with its own object must be static, because Bind turns a solid
            // collider under a body into one of the body's shapes.
            SimGroup group = !record.trigger          ? SimGroup::Static
                             : record.body != kNoSlot ? SimGroup::BodyTrigger
                                                      : SimGroup::StaticTrigger;
            sim.SetGroup(record.own, group, record.layer);
        }
    }
}

// Decides what the collider becomes. Solid under a body, it joins the body's shape list and gets
// no simulation object. A trigger under a body gets its own object and is listed with the body;
// without a body, the collider gets its own static or static trigger object.
void PhysicsState::Bind(uint32_t slot) {
    ColliderRecord& record = colliders[slot];
    Collider& collider = *record.collider;
    Object& object = collider.GetObject();
    record.local = collider.Describe(object.transform.LossyScale());
    record.trigger = collider.IsTrigger;
    record.layer = object.Layer();
    record.parent = object.Parent();
    record.bound = true;
    record.rebind = false;
    record.seen_change = object.transform.ChangeCount();
    RigidBody* owner_body = FindOwner(collider);
    uint32_t body_slot = owner_body ? owner_body->link_.slot : kNoSlot;
    record.body = body_slot;
    if (owner_body && !record.trigger) {
        bodies[body_slot].shapes.push_back(slot);
        // Flush builds or rebuilds the body with this shape later in the same pass.
        bodies[body_slot].shapes_dirty = true;
        return;
    }
    if (owner_body) bodies[body_slot].triggers.push_back(slot);
    SimGroup group = !record.trigger ? SimGroup::Static
                     : owner_body    ? SimGroup::BodyTrigger
                                     : SimGroup::StaticTrigger;
    Pose pose = OwnPose(object, record.local);
    ShapeDesc shape = AtOrigin(record.local);
    record.own =
        sim.Create({slot, false}, group, record.layer, owner_body ? bodies[body_slot].id : 0,
                   CharacterOf(object), pose, {&shape, 1}, nullptr, Unpark(collider));
    record.placed = pose;
    // Tracks the lowest point of the static colliders bound so far. A floor centred at height 0
    // with a half height of 0.5 gives -0.5. Binding can lower the value but does not raise it.
    if (group == SimGroup::Static)
        lowest_static = std::min(lowest_static, pose.position.y - ReachBelow(shape, pose.rotation));
    if (owner_body) SetSwept(body_slot);
}

// Undoes Bind but keeps the collider registered: with `bound` false, the next ReconcileColliders
// binds it again from its current state.
void PhysicsState::Unbind(uint32_t slot) {
    ColliderRecord& record = colliders[slot];
    if (record.own) {
        Park(*record.collider, record.own);
        record.own = nullptr;
    }
    if (record.body != kNoSlot) {
        BodyRecord& body = bodies[record.body];
        // Removing a solid shape shifts the ones behind it, so the child numbers no longer fit
        // until PlaceShapes numbers them again. Losing a trigger leaves the body's shapes as they
        // are.
        if (std::erase(body.shapes, slot) > 0) body.shapes_dirty = true;
        std::erase(body.triggers, slot);
    }
    record.body = kNoSlot;
    record.child = -1;
    record.bound = false;
}

// Each Unbind takes its collider out of the body's lists.
void PhysicsState::UnbindBodyColliders(uint32_t slot) {
    while (!bodies[slot].shapes.empty())
        Unbind(bodies[slot].shapes.back());
    while (!bodies[slot].triggers.empty())
        Unbind(bodies[slot].triggers.back());
}

void PhysicsState::Park(const Component& owner, SimObject* object) {
    // The list is in order of parking, so the front is the oldest. It is destroyed to make room,
    // which bounds how many unused objects are kept.
    if (parked.size() == kMaxParked) {
        sim.Destroy(parked.front().sim);
        parked.erase(parked.begin());
    }
    sim.Park(object);
    parked.push_back({KeyOf(owner), object});
}

SimObject* PhysicsState::Unpark(const Component& owner) {
    uint64_t key = KeyOf(owner);
    // Runs from the newest entry to the oldest; testing before the decrement ends the loop at 0
    // without wrapping the unsigned index. The entry is removed, so the object is handed out once.
    for (std::size_t i = parked.size(); i-- > 0;) {
        if (parked[i].component != key) continue;
        SimObject* found = parked[i].sim;
        parked.erase(parked.begin() + static_cast<std::ptrdiff_t>(i));
        return found;
    }
    return nullptr;
}

// The body's solid shapes in its frame, numbering its colliders by shape.
std::span<const ShapeDesc> PhysicsState::PlaceShapes(uint32_t slot) {
    BodyRecord& record = bodies[slot];
    const Object& body_object = record.body->GetObject();
    std::vector<ShapeDesc>& shapes = placed_shapes;
    shapes.clear();
    for (std::size_t i = 0; i < record.shapes.size(); ++i) {
        ColliderRecord& collider = colliders[record.shapes[i]];
        const Object& object = collider.collider->GetObject();
        Pose in_body;
        // A collider on the body's own object keeps the default pose; one on another object needs
        // its pose relative to the body.
        if (&object != &body_object) PoseInBody(object, body_object, in_body);
        // The child number equals the position in record.shapes, which is how ColliderSlot finds
        // the collider again.
        collider.child = static_cast<int>(i);
        collider.placed = in_body;
        shapes.push_back(Placed(collider.local, in_body));
    }
    return shapes;
}

void PhysicsState::RebuildShapes(uint32_t slot) {
    BodyRecord& record = bodies[slot];
    sim.SetShapes(record.sim, PlaceShapes(slot));
    // The swept radius and its threshold come from the smallest inner radius, which may have
    // changed with the shapes.
    sim.SetBodyParams(record.sim, ParamsFor(record.fields, InnerRadiusOf(record), step_seconds));
    record.shapes_dirty = false;
}

// Joints ------------------------------------------------------------------------------

void PhysicsState::BuildJoints() {
    for (uint32_t slot = 0; slot < joints.size(); ++slot) {
        JointRecord& record = joints[slot];
        // Joints that could not be built are tried again at each flush, so one waiting for a body
        // needs no signal when that body comes back.
        if (record.joint && !record.sim && !record.joint->broken_) BuildJoint(slot);
    }
}

void PhysicsState::BuildJoint(uint32_t slot) {
    JointRecord& record = joints[slot];
    Joint& joint = *record.joint;
    RigidBody* a = joint.GetComponent<RigidBody>();
    if (!a || a->link_.world != &owner) {
        // Said once per registration, as the attempt is repeated at every flush.
        if (!record.warned)
            Log::Warning("the joint on \"" + joint.GetObject().Name() +
                         "\" does nothing: its object needs an enabled RigidBody");
        record.warned = true;
        return;
    }
    // The handle tells a joint that was given no body from one whose body is gone: the first is
    // tied to the world, the second waits.
    bool to_world = !joint.ConnectedBody.GetHandle();
    RigidBody* b = joint.ConnectedBody.Get();
    if (!to_world && (!b || b == a || b->link_.world != &owner)) return;
    BodyRecord& body_a = bodies[a->link_.slot];
    BodyRecord* body_b = to_world ? nullptr : &bodies[b->link_.slot];
    if (!body_a.sim || (body_b && !body_b->sim)) return;

    auto* character = dynamic_cast<CharacterJoint*>(&joint);
    // The frames are taken at the first successful attempt and survive TearDownJoint. A joint
    // rebuilt after one of its bodies left and came back therefore holds the original relative
    // pose, not the one at its return.
    if (!record.frames_set) {
        Pose pose_a = WorldPose(a->GetObject());
        // Poses carry position and rotation but no scale, so the anchor is scaled here.
        Pose frame_a{joint.Anchor * a->GetTransform().LossyScale(),
                     character ? JointBasis(character->Axis, character->SwingAxis) : kIdentity};
        Pose world_frame = Compose(pose_a, frame_a);
        record.frame_a = frame_a;
        // Both frames name the same place in the world at this moment. With a at x = 2, b at x =
        // 5, no rotation and an anchor at x = 1, the joint sits at x = 3 and frame_b at x = -2.
        // Without b, the world frame itself is kept.
        record.frame_b = b ? Compose(Inverse(WorldPose(b->GetObject())), world_frame) : world_frame;
        record.frames_set = true;
    }
    // Force times step time gives the impulse of one step: 600 N at 1/60 s is 10 newton-seconds.
    // An infinite force stays infinite.
    float break_impulse = joint.BreakForce * step_seconds;
    SimObject* sim_b = body_b ? body_b->sim : nullptr;
    if (character) {
        float low = glm::radians(character->LowTwistLimit);
        // A high limit below the low one is raised to it, leaving a range of zero width instead of
        // a negative one.
        float high = glm::radians(std::max(character->HighTwistLimit, character->LowTwistLimit));
        // The library limits twist symmetrically, measured from b's frame to a's: turn
        // b's frame so that the allowed range is centred on it. Swings measure b's twist
        // axis, which this turn keeps.
        Pose frame_b = record.frame_b;
        // With limits of -20 and 70 degrees the frame turns by the centre, 25, and the twist span
        // passed below is 45 either way, which covers -20 to 70 again. The turn goes into a copy,
        // so the stored frame stays fit for a later rebuild.
        frame_b.rotation = frame_b.rotation * glm::angleAxis((low + high) * 0.5f, kRight);
        float span_limit = glm::radians(180.0f);
        record.sim =
            sim.CreateConeTwist(body_a.sim, sim_b, record.frame_a, frame_b,
                                std::clamp(glm::radians(character->Swing1Limit), 0.0f, span_limit),
                                std::clamp(glm::radians(character->Swing2Limit), 0.0f, span_limit),
                                std::clamp((high - low) * 0.5f, 0.0f, span_limit), break_impulse,
                                joint.EnableCollision);
    } else {
        record.sim = sim.CreateFixed(body_a.sim, sim_b, record.frame_a, record.frame_b,
                                     break_impulse, joint.EnableCollision);
    }
    // TearDownJoint uses these slots to take the joint off both bodies' lists, and RemoveBody uses
    // those lists to find the joints to tear down before the body goes.
    record.body_a = a->link_.slot;
    record.body_b = b ? b->link_.slot : kNoSlot;
    body_a.joints.push_back(slot);
    if (body_b) body_b->joints.push_back(slot);
    ++active_joints;
}

void PhysicsState::TearDownJoint(uint32_t slot) {
    JointRecord& record = joints[slot];
    // Nothing to undo for a joint that was not built; RemoveJoint calls this in either case.
    if (!record.sim) return;
    sim.DestroyJoint(record.sim);
    record.sim = nullptr;
    --active_joints;
    // The joint stays registered, and BuildJoints can make it again once its bodies are present. A
    // joint to the world has kNoSlot as its second body.
    for (uint32_t body : {record.body_a, record.body_b})
        if (body != kNoSlot) std::erase(bodies[body].joints, slot);
    record.body_a = kNoSlot;
    record.body_b = kNoSlot;
}

}  // namespace engine::detail
