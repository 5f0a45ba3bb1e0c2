#pragma once
// The simulation backend: the one place that talks to the physics library
// (bullet_simulation.cpp). Everything crossing this boundary is in engine types
// and units: metres, seconds, kilograms, radians, world space unless named.
//
// A simulated object is one collision object of the library: a rigid body with
// its shapes, a static collider or a trigger volume. Each carries a `SimUser`
// (which record of the physics world it belongs to) so that contacts, ray hits
// and sweeps can be traced back to components.
//
// Not thread-safe; one Simulation per physics world.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/shape.hpp"

namespace engine::detail {

// Broadphase roles. Which roles pair is fixed (kPairableGroups in the .cpp):
// kinematic and static objects never pair with each other, triggers pair with
// anything that has a body, and with other triggers only on a trigger layer
// (SetTriggerLayers).
enum class SimGroup : uint8_t { Dynamic, Kinematic, Static, StaticTrigger, BodyTrigger };

struct BodyParams {
    float mass = 1.0f;            // ignored for kinematic bodies
    float linear_damping = 0.0f;  // the library's factor in [0, 1]: v *= (1 - d)^seconds
    float angular_damping = 0.0f;
    float rolling_friction = 0.0f;  // also against spinning about the contact normal
    bool use_gravity = true;
    Vec3 linear_factor{1.0f};  // 0 freezes a world axis
    Vec3 angular_factor{1.0f};
    float ccd_swept_radius = 0.0f;  // 0: discrete collision detection
    float ccd_motion_threshold = 0.0f;
    friend bool operator==(const BodyParams&, const BodyParams&) = default;
};

struct SimUser {
    uint32_t slot = 0;
    bool is_body = false;  // slot of a body record, else of a collider record
};

struct SimObject;
struct SimJoint;

// A pair of shapes with contact points after a step.
struct Touch {
    SimUser a;
    SimUser b;
    int child_a = 0;  // shape index within each object
    int child_b = 0;
    int manifold = 0;  // for ReadPoints; valid until the next step or structural change
    // A point at zero distance or below, or one the solver pushed; for a trigger
    // pair, overlapping or crossed. Otherwise the shapes are only close.
    bool deep = false;
};

struct TouchPoint {
    Vec3 point{0.0f};
    Vec3 normal_on_b{0.0f};  // unit, from b towards a
    float distance = 0.0f;   // negative when penetrating
    float impulse = 0.0f;    // newton-seconds applied along the normal in the last step
};

struct ShapeRef {
    SimUser user;
    int child = 0;
};

struct RayHitRaw {
    ShapeRef shape;
    float fraction = 0.0f;  // along the ray segment
    Vec3 normal{0.0f};
};

// Ray filter: called for each candidate shape; false skips it.
using ShapeFilter = bool (*)(const void* context, ShapeRef shape);

class Simulation {
  public:
    Simulation();
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    void SetGravity(Vec3 gravity);
    // Bit j of masks[i]: layers i and j collide. Existing pairs are re-filtered.
    void SetLayerMasks(const std::array<uint32_t, 32>& masks);
    // Bit i: triggers on layer i pair with the triggers of the layers it collides with.
    void SetTriggerLayers(uint32_t layers);

    // Objects ----------------------------------------------------------------
    // `owner` (0: none) names the body a shape belongs to, `character` (0: none)
    // the character it is part of; objects with the same owner, or the same
    // character, never pair. `body` is required for the Dynamic and Kinematic groups.
    // `parked` (from Park) is made again in its own storage, shapes included
    // when they are the same, instead of a new object.
    SimObject* Create(SimUser user, SimGroup group, int layer, uint32_t owner, uint32_t character,
                      Pose pose, std::span<const ShapeDesc> shapes,
                      const BodyParams* body = nullptr, SimObject* parked = nullptr);
    // Joints attached to the object must have been destroyed first.
    void Destroy(SimObject* object);
    // Takes the object out of the simulation, keeping it to be made again by
    // Create (a pooled projectile switched off and on allocates nothing), or
    // destroyed. Its joints must have been destroyed first.
    void Park(SimObject* object);
    void SetShapes(SimObject* object, std::span<const ShapeDesc> shapes);
    // Moves shape `child` within its object, keeping the object's pairs.
    void SetChildPose(SimObject* object, int child, Pose pose);
    void SetGroup(SimObject* object, SimGroup group, int layer);
    void SetBodyParams(SimObject* object, const BodyParams& params);
    void SetCharacter(SimObject* object, uint32_t character);
    // A swept object (kinematic and continuous bodies, and their triggers) that
    // moves in a step reports every trigger pair it crossed on the way: kinematic
    // bodies and triggers from their pose at the last step to the one they were
    // moved to, dynamic bodies over the step's own motion. Moves shorter than a
    // millimetre, and turns on the spot, are not swept.
    void SetSwept(SimObject* object, bool swept);

    // Moves a static, trigger or kinematic object (a kinematic body gets the
    // velocity of the move at the next step).
    void MoveTo(SimObject* object, Pose pose);
    // Puts a dynamic body somewhere else, keeping its velocity.
    void Teleport(SimObject* object, Pose pose);
    Pose GetPose(const SimObject* object) const;
    // Starts fetching what GetPose and IsAwake read (a hint; no effect otherwise).
    void Prefetch(const SimObject* object) const;
    bool IsAwake(const SimObject* object) const;
    void WakeUp(SimObject* object);
    void Sleep(SimObject* object);

    Vec3 LinearVelocity(const SimObject* object) const;
    Vec3 AngularVelocity(const SimObject* object) const;
    void SetLinearVelocity(SimObject* object, Vec3 velocity);
    void SetAngularVelocity(SimObject* object, Vec3 velocity);
    // A force (newtons) or torque acts over the next step; an impulse (newton-
    // seconds) changes the velocity at once. Both honour frozen axes and wake the body.
    enum class Delivery { OverStep, AtOnce };
    void AddForce(SimObject* object, Vec3 force, Delivery delivery);
    void AddTorque(SimObject* object, Vec3 torque, Delivery delivery);
    // The world inertia tensor times `v` (kg m^2 times v); zero for kinematic bodies.
    Vec3 InertiaTimes(const SimObject* object, Vec3 v) const;

    // Stepping and contacts -----------------------------------------------------
    // One step, then the sweeps of the objects that moved in it.
    void Step(float seconds);
    // Solid pairs with contact points, and trigger pairs that overlap or were
    // crossed by a sweep in the last step (those have no points: manifold -1).
    // With `leave_out_resting`, solid pairs whose two objects were both inactive
    // in the step (ActiveInLastStep) are left out: their points stand as they
    // were. Returns whether they were left out: not when a pair left out at an
    // earlier collect may have ended since (its points were cleared: separated,
    // removed, refiltered; or a dynamic body woke up), so that the caller sees
    // every pair once and can tell which ended.
    bool CollectTouches(std::vector<Touch>& out, bool leave_out_resting);
    // Whether the object was active in the last step's collision pass (a
    // static collider never is, a kinematic body or trigger always).
    bool ActiveInLastStep(const SimObject* object) const;
    // Up to `out.size()` points of `touch`, with a and b as in the touch.
    int ReadPoints(const Touch& touch, std::span<TouchPoint> out) const;

    // Queries --------------------------------------------------------------------
    // Hits along from -> to that pass `filter`; only the closest unless `all`.
    void RayCast(Vec3 from, Vec3 to, ShapeFilter filter, const void* context, bool all,
                 std::vector<RayHitRaw>& out) const;

    // Joints ----------------------------------------------------------------------
    // Frames are in each body's frame; with no `b` the second frame is in world
    // space and the joint holds `a` to the world. Limits in radians; `twist_span`
    // either way around the frame's x axis, swings about its z (1) and y (2) axes.
    SimJoint* CreateConeTwist(SimObject* a, SimObject* b, Pose frame_a, Pose frame_b,
                              float swing_span_1, float swing_span_2, float twist_span,
                              float break_impulse, bool collide);
    SimJoint* CreateFixed(SimObject* a, SimObject* b, Pose frame_a, Pose frame_b,
                          float break_impulse, bool collide);
    void DestroyJoint(SimJoint* joint);
    bool IsBroken(const SimJoint* joint) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::detail
