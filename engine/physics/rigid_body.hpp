#pragma once
// A rigid body: makes its object move under the simulation.
//
// Dynamic bodies are moved by the simulation and their poses written to their
// transforms after each step; kinematic bodies follow their transforms (move
// them by setting the transform) and push dynamic bodies without being pushed.
// The body's frame is its object's position and rotation; its centre of mass is
// the object's origin.
//
// Units: metres, seconds, kilograms, newtons; angular quantities in radians and
// about world axes. Tuning fields are read at the next physics step.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/physics_link.hpp"

namespace engine {

namespace detail {
struct SimObject;
}

enum class ForceMode {
    Force,           // newtons, spread over the next step (mass matters)
    Acceleration,    // metres per second squared over the next step (mass ignored)
    Impulse,         // newton-seconds, at once (mass matters)
    VelocityChange,  // metres per second, at once (mass ignored)
};

enum class CollisionDetection {
    Discrete,
    // Swept against other solid colliders, so a fast body does not pass through thin
    // ones; also swept against triggers.
    Continuous,
};

class RigidBody final : public Component {
  public:
    float Mass = 1.0f;  // kilograms; ignored while kinematic
    // Per second: each step the velocity is divided by (1 + Drag * step).
    float Drag = 0.0f;
    float AngularDrag = 0.05f;
    // Resists rolling and spinning on what the body rests on, as friction resists
    // sliding (the library's rolling friction): a round body that should lie still
    // once down, rather than roll on, sets a little. 0: none.
    float RollingFriction = 0.0f;
    bool UseGravity = true;
    bool IsKinematic = false;
    // Frozen world axes: forces, contacts and joints never move or turn the body
    // along them.
    bool FreezePositionX = false;
    bool FreezePositionY = false;
    bool FreezePositionZ = false;
    bool FreezeRotationX = false;
    bool FreezeRotationY = false;
    bool FreezeRotationZ = false;
    CollisionDetection CollisionDetectionMode = CollisionDetection::Discrete;

    // Zero (and ignored when set) while the body is not in a physics world.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 metres_per_second);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 radians_per_second);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A push from `centre` towards the body that falls off linearly from `strength`
    // at the centre to zero at `radius` (a radius of 0: full strength everywhere).
    // `upwards_modifier` moves the centre down for the direction only, lifting the
    // body. Strength is in the units of `mode`.
    void AddExplosionForce(float strength, Vec3 centre, float radius, float upwards_modifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();
    bool InSimulation() const { return link_.Linked(); }

  protected:
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    friend class PhysicsWorld;
    friend struct detail::PhysicsState;
    // The simulated body (built now if it is still waiting), or null outside a
    // physics world.
    detail::SimObject* Simulated() const;
    float AppliedMass() const;

    detail::PhysicsLink link_;
};

// The push AddExplosionForce gives a body at `body_position` (zero outside the radius).
Vec3 ExplosionPush(float strength, Vec3 centre, float radius, float upwards_modifier,
                   Vec3 body_position);

}  // namespace engine
