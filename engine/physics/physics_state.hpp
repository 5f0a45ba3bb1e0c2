#pragma once
// The working state behind a PhysicsWorld (engine/physics only): a record per
// registered body, collider and joint, the simulation they map to, and the pairs
// and events of the last step.
//
// Records live in slot vectors (free slots reused last-in first-out) and are
// always walked in slot order, so the work done, and the simulation's own order of
// objects, depend only on the order of registrations.
//
// Split by concern: physics_bindings.cpp (registration, building, field changes),
// physics_sync.cpp (transforms in and out, sweeps), physics_events.cpp (pairs and
// their events).

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/contact_dispatch.hpp"
#include "engine/physics/layers.hpp"
#include "engine/physics/pair_tracker.hpp"
#include "engine/physics/physics_link.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/shape.hpp"
#include "engine/physics/simulation.hpp"

namespace engine {

class Collider;
class Joint;
class Object;
class PhysicsWorld;
class Transform;

namespace detail {

// A body's tuning fields as last applied, to notice changes cheaply.
struct BodyFields {
    float mass = 0.0f;
    float drag = 0.0f;
    float angular_drag = 0.0f;
    float rolling_friction = 0.0f;
    bool use_gravity = false;
    bool kinematic = false;
    std::array<bool, 6> freeze{};
    CollisionDetection mode = CollisionDetection::Discrete;
    friend bool operator==(const BodyFields&, const BodyFields&) = default;
};

struct ColliderRecord {
    Collider* collider = nullptr;  // null: a free slot
    uint32_t id = 0;
    bool bound = false;        // built into the simulation (else waiting for the next flush)
    bool rebind = false;       // to be bound again at the next flush
    uint32_t body = kNoSlot;   // the body it is part of; kNoSlot: static
    SimObject* own = nullptr;  // its own object: static colliders and triggers
    int child = -1;            // its shape within its body: solid colliders of a body
    bool trigger = false;      // as built
    int layer = 0;             // as built, own objects only
    ShapeDesc local;           // as built, in its object's frame
    // Own objects: the pose last pushed. Shapes of a body: the pose in the body's frame.
    Pose placed;
    uint64_t seen_change = 0;
    const Object* parent = nullptr;  // its object's parent when bound
};

struct BodyRecord {
    RigidBody* body = nullptr;       // null: a free slot
    Transform* transform = nullptr;  // the body's object's, while `body` is set
    uint32_t id = 0;
    SimObject* sim = nullptr;
    std::vector<uint32_t> shapes;    // solid collider slots, in shape order
    std::vector<uint32_t> triggers;  // trigger collider slots
    std::vector<uint32_t> joints;    // joint slots that use this body
    BodyFields fields;
    bool kinematic = false;
    bool continuous = false;
    int layer = 0;
    bool shapes_dirty = true;
    bool awake = true;  // at the last write-back
    bool warned_mass = false;
    uint64_t seen_change = 0;
    int depth = 0;
    Vec3 velocity_before_step{0.0f};
};

struct JointRecord {
    Joint* joint = nullptr;  // null: a free slot
    SimJoint* sim = nullptr;
    uint32_t body_a = kNoSlot;
    uint32_t body_b = kNoSlot;  // kNoSlot with a sim joint: held to the world
    bool frames_set = false;
    Pose frame_a;  // in a's frame
    Pose frame_b;  // in b's frame, or in world space when held to the world
    bool warned = false;
};

struct PhysicsState {
    explicit PhysicsState(PhysicsWorld& owner);
    ~PhysicsState();

    PhysicsWorld& owner;
    Simulation sim;
    LayerTable layers;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    float step_seconds = 0.02f;  // the step that Drag and BreakForce are converted for

    std::vector<ColliderRecord> colliders;
    std::vector<BodyRecord> bodies;
    std::vector<JointRecord> joints;
    std::vector<uint32_t> free_colliders;
    std::vector<uint32_t> free_bodies;
    std::vector<uint32_t> free_joints;
    uint32_t next_id = 1;
    std::size_t live_colliders = 0;
    std::size_t live_bodies = 0;
    std::size_t active_joints = 0;
    std::vector<uint32_t> write_order;  // body slots, parents before children
    bool order_dirty = true;
    uint64_t order_hierarchy = 0;  // World::HierarchyChanges() when last checked
    // Something joined, left or must be bound again since the last flush.
    bool registrations_changed = false;

    // The lowest point (world y, metres) any static collider has reached when it
    // was bound: it only ever goes down, so a level's ground leaving never raises
    // the automatic kill height.
    float lowest_static = std::numeric_limits<float>::infinity();
    std::optional<float> kill_height;  // set by the game; else from lowest_static
    // Objects of bodies found below the kill height since the last switch-off (by
    // handle: a hook may destroy them, and their slots be reused, before it).
    std::vector<Ref<Object>> fallen;

    // The simulation objects of bodies and colliders switched off, by component,
    // newest last: switched on again (a pooled projectile) they are made again
    // in place. The oldest are destroyed past kMaxParked.
    struct Parked {
        uint64_t component = 0;
        SimObject* sim = nullptr;
    };
    static constexpr std::size_t kMaxParked = 128;
    std::vector<Parked> parked;
    std::vector<ShapeDesc> placed_shapes;  // PlaceShapes' answer, reused

    // Character roots (by object handle) and the id their colliders pair under.
    std::unordered_map<uint64_t, uint32_t> characters;
    uint32_t next_character = 1;
    bool characters_changed = false;  // colliders already built may be in another now

    PairTracker pairs;
    std::vector<Touch> touches;
    std::vector<PairCandidate> entered;
    std::vector<PairCandidate> exited;
    std::vector<PhysicsEvent> events;
    std::vector<RayHitRaw> ray_raw;  // buffers of the world's ray casts, reused
    std::vector<RaycastHit> ray_hits;

    // physics_bindings.cpp ------------------------------------------------------
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void AddCharacter(const Object& root);
    void RemoveCharacter(const Object& root);
    // Applies registrations, bindings and field changes to the simulation.
    void Flush();
    BodyRecord* BodyOf(const RigidBody& body);
    SimObject* SimOf(const RigidBody& body);
    RigidBody* BodyOfCollider(const Collider& collider) const;
    // The collider slot of shape `ref`, or kNoSlot.
    uint32_t ColliderSlot(ShapeRef ref) const;

    // physics_sync.cpp ------------------------------------------------------------
    // Pushes moved transforms; `before_step` also records what the step reports from.
    void PushTransforms(bool before_step);
    void WriteBack();

    // physics_events.cpp -------------------------------------------------------------
    void BreakJoints();
    void FindEvents();
    void Deliver();

    // physics_sync.cpp: the kill height now (-infinity: none), and switching off
    // the bodies that fell below it.
    float KillHeight() const;
    void SwitchOffFallen();

  private:
    void ReconcileBodies();
    void CreateBody(uint32_t slot);
    void ApplyFields(uint32_t slot);
    void ReconcileColliders();
    void Bind(uint32_t slot);
    void Unbind(uint32_t slot);
    RigidBody* FindOwner(const Collider& collider) const;
    // The body's solid shapes in its frame, in placed_shapes.
    std::span<const ShapeDesc> PlaceShapes(uint32_t slot);
    void Park(const Component& owner, SimObject* sim);
    SimObject* Unpark(const Component& owner);
    void RebuildShapes(uint32_t slot);
    float InnerRadiusOf(const BodyRecord& record) const;
    void BuildJoints();
    void BuildJoint(uint32_t slot);
    void TearDownJoint(uint32_t slot);
    void UnbindBodyColliders(uint32_t slot);
    uint32_t CharacterOf(const Object& object) const;
    void RefreshCharacters();
    // Kinematic and continuous bodies, and the triggers on them, are swept.
    void SetSwept(uint32_t body_slot);

    void PushBody(BodyRecord& record, bool before_step);
    void PushCollider(uint32_t slot);
    void RefreshWriteOrder();

    void AddTouchCandidates();
    void PrefetchSide(SimUser user, int child, int stage) const;
    // Whether the simulated object of the collider in `collider_slot` was active
    // in the last step (true without one: never taken for resting).
    bool ActiveInLastStep(uint32_t collider_slot) const;
    PhysicsEvent MakeEvent(const PairCandidate& pair, PhysicsEvent::Kind kind) const;
    void FillContact(const PairCandidate& pair, PhysicsEvent& event) const;
};

// Pose helpers over transforms (physics_sync.cpp).
Pose WorldPose(const Object& object);
// The pose of `child` in the (unscaled) frame of its ancestor `body_object`, from
// local values only so that it stays bit-identical while nothing local changes.
// False when `body_object` is not an ancestor.
bool PoseInBody(const Object& child, const Object& body_object, Pose& out);

}  // namespace detail
}  // namespace engine
