/*
 * Connects a RigidBody component to its simulated object and forwards velocity, force and sleep
 * calls to it. Enabling adds the body to the world's PhysicsState and disabling removes it. The
 * calls in between look the object up through Simulated() and, when there is none, do nothing or
 * return zero or false.
 */
#include "engine/physics/rigid_body.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

// Falls off linearly with the true distance: strength 100, radius 10 and distance 4 give a falloff
// of 0.6 and a push of 60. A radius of zero or less means full strength at any distance.
Vec3 ExplosionPush(float strength, Vec3 centre, float radius, float upwards_modifier,
                   Vec3 body_position) {
    float distance = glm::length(body_position - centre);
    if (radius > 0.0f && distance >= radius) return Vec3(0.0f);
    float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // The modifier lowers the centre for the direction only. A body 3 m to the side with a
    // modifier of 3 is pushed 45 degrees upwards, at unchanged strength.
    Vec3 away = body_position - (centre - kUp * upwards_modifier);
    float length = glm::length(away);
    // A body right at the lowered centre has no direction of its own and goes straight up, which
    // also avoids dividing by zero.
    Vec3 direction = length > 1e-6f ? away / length : kUp;
    return direction * (strength * falloff);
}

void RigidBody::OnEnabled() {
    GetObject().GetWorld().System<PhysicsWorld>().State().AddBody(*this);
}

void RigidBody::OnDisabled() {
    // Goes through the link, so a body that is not linked is left alone.
    if (link_.Linked()) link_.world->State().RemoveBody(*this);
}

detail::SimObject* RigidBody::Simulated() const {
    return link_.Linked() ? link_.world->State().SimOf(*this) : nullptr;
}

// The mass the simulation uses now (fields are applied at the next step).
float RigidBody::AppliedMass() const {
    // Needs a linked body, so callers check Simulated() first. The floor keeps a zero or negative
    // mass from cancelling or reversing a force.
    return std::max(link_.world->State().BodyOf(*this)->fields.mass, 1e-4f);
}

Vec3 RigidBody::Velocity() const {
    detail::SimObject* sim = Simulated();
    return sim ? link_.world->State().sim.LinearVelocity(sim) : Vec3(0.0f);
}

void RigidBody::SetVelocity(Vec3 metres_per_second) {
    if (detail::SimObject* sim = Simulated())
        link_.world->State().sim.SetLinearVelocity(sim, metres_per_second);
}

Vec3 RigidBody::AngularVelocity() const {
    detail::SimObject* sim = Simulated();
    return sim ? link_.world->State().sim.AngularVelocity(sim) : Vec3(0.0f);
}

void RigidBody::SetAngularVelocity(Vec3 radians_per_second) {
    if (detail::SimObject* sim = Simulated())
        link_.world->State().sim.SetAngularVelocity(sim, radians_per_second);
}

namespace {

using Delivery = detail::Simulation::Delivery;

// Force and Acceleration act over the step; the other modes take effect at once.
Delivery DeliveryOf(ForceMode mode) {
    return mode == ForceMode::Force || mode == ForceMode::Acceleration ? Delivery::OverStep
                                                                       : Delivery::AtOnce;
}

bool IgnoresMass(ForceMode mode) {
    return mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
}

}  // namespace

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    detail::SimObject* sim = Simulated();
    if (!sim) return;
    // Multiplying by mass cancels the later division by it: an acceleration of 2 on a mass of 5
    // becomes a force of 10.
    if (IgnoresMass(mode)) force *= AppliedMass();
    link_.world->State().sim.AddForce(sim, force, DeliveryOf(mode));
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    detail::SimObject* sim = Simulated();
    if (!sim) return;
    detail::Simulation& simulation = link_.world->State().sim;
    // Turning resists through inertia, which can differ by axis, so a plain mass factor would not
    // do.
    if (IgnoresMass(mode)) torque = simulation.InertiaTimes(sim, torque);
    simulation.AddTorque(sim, torque, DeliveryOf(mode));
}

void RigidBody::AddExplosionForce(float strength, Vec3 centre, float radius, float upwards_modifier,
                                  ForceMode mode) {
    if (!Simulated()) return;
    // Measured from the simulated pose, so a transform moved but not yet pushed does not count.
    Vec3 position = link_.world->State().sim.GetPose(Simulated()).position;
    Vec3 push = ExplosionPush(strength, centre, radius, upwards_modifier, position);
    if (push != Vec3(0.0f)) AddForce(push, mode);
}

// False also for a body that is not simulated, so false alone does not mean awake.
bool RigidBody::IsSleeping() const {
    detail::SimObject* sim = Simulated();
    return sim && !link_.world->State().sim.IsAwake(sim);
}

void RigidBody::WakeUp() {
    if (detail::SimObject* sim = Simulated()) link_.world->State().sim.WakeUp(sim);
}

void RigidBody::Sleep() {
    if (detail::SimObject* sim = Simulated()) link_.world->State().sim.Sleep(sim);
}

}  // namespace engine
