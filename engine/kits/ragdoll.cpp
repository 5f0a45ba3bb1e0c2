#include "engine/kits/ragdoll.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_system.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

void Ragdoll::Disconnect() {
    if (!limp_) GoLimp();
}

void Ragdoll::EnterRagdollMode() {
    if (!limp_) GoLimp();
}

void Ragdoll::LeaveRagdollMode() {
    if (!limp_) return;
    for (PartState& part : parts_) {
        RigidBody* body = part.body.Get();
        if (!body) continue;
        body->IsKinematic = true;
        if (part.has_limp_pose) {
            body->GetTransform().SetLocalPosition(part.limp_local_position);
            body->GetTransform().SetLocalRotation(part.limp_local_rotation);
        }
        part.samples = 0;  // poses from before the fall say nothing about the next one
    }
    SetJointsEnabled(false);
    ResumeAnimation();
    limp_ = false;
}

std::vector<RigidBody*> Ragdoll::Bodies() {
    CollectIfChanged();
    std::vector<RigidBody*> bodies;
    for (const PartState& part : parts_)
        if (RigidBody* body = part.body.Get()) bodies.push_back(body);
    return bodies;
}

std::vector<Joint*> Ragdoll::Joints() {
    std::vector<Joint*> joints;
    for (RigidBody* body : Bodies())
        for (Joint* joint : body->GetObject().GetComponents<Joint>())
            if (!joint->IsDestroyRequested()) joints.push_back(joint);
    return joints;
}

void Ragdoll::AddPart(RigidBody& body) {
    CollectIfChanged();  // first, so the new part is not dropped by a later collection
    parts_.emplace_back().body = &body;
    if (!limp_) body.IsKinematic = true;
}

// The rig is one character: its parts never collide with or enter one another.
void Ragdoll::OnCreated() {
    Collect();
    GetObject().GetWorld().System<PhysicsWorld>().AddCharacter(GetObject());
}

void Ragdoll::OnDestroyed() {
    GetObject().GetWorld().System<PhysicsWorld>().RemoveCharacter(GetObject());
}

void Ragdoll::OnAfterFrame() {
    if (limp_) return;
    double now = GetObject().GetWorld().GetTime().Now();
    for (PartState& part : parts_)
        if (part.body) Record(part, now);
}

void Ragdoll::CollectIfChanged() {
    if (!collected_ || Parts != collected_from_) Collect();
}

void Ragdoll::Collect() {
    std::vector<RigidBody*> bodies;
    if (!Parts.empty()) {
        for (const Ref<RigidBody>& part : Parts)
            if (part) bodies.push_back(part.Get());
    } else {
        for (RigidBody* body : GetObject().GetComponentsInChildren<RigidBody>(true))
            if (&body->GetObject() != &GetObject()) bodies.push_back(body);
    }
    parts_.clear();
    for (RigidBody* body : bodies) {
        parts_.emplace_back().body = body;
        if (!limp_) body->IsKinematic = true;
    }
    collected_from_ = Parts;
    collected_ = true;
    if (!limp_) SetJointsEnabled(false);
}

// Velocities are taken before anything changes, then applied once the bodies are
// dynamic in the simulation (a kinematic body ignores a velocity).
void Ragdoll::GoLimp() {
    CollectIfChanged();
    SuspendAnimation();
    for (PartState& part : parts_) {
        part.fall_velocity = LinearVelocityOf(part);
        part.fall_spin = AngularVelocityOf(part);
        if (RigidBody* body = part.body.Get()) {
            body->IsKinematic = false;
            part.limp_local_position = body->GetTransform().LocalPosition();
            part.limp_local_rotation = body->GetTransform().LocalRotation();
            part.has_limp_pose = true;
        }
    }
    limp_ = true;
    SetJointsEnabled(true);
    GetObject().GetWorld().System<PhysicsWorld>().SyncTransforms();
    for (const PartState& part : parts_) {
        if (RigidBody* body = part.body.Get()) {
            body->SetVelocity(part.fall_velocity);
            body->SetAngularVelocity(part.fall_spin);
        }
    }
}

void Ragdoll::SuspendAnimation() {
    for (AnimatedComponent* player : GetObject().GetComponents<AnimatedComponent>()) {
        if (!player->Enabled() || player->IsDestroyRequested()) continue;
        player->SetEnabled(false);
        suspended_.push_back(player);
    }
}

void Ragdoll::ResumeAnimation() {
    for (const Ref<AnimatedComponent>& player : suspended_)
        if (player && !player->IsDestroyRequested()) player->SetEnabled(true);
    suspended_.clear();
}

// Walks the parts' components in place: a ragdoll goes limp in the frame of a
// death, and a list of its joints each time would be made only to be dropped.
void Ragdoll::SetJointsEnabled(bool enabled) {
    CollectIfChanged();
    for (const PartState& part : parts_) {
        RigidBody* body = part.body.Get();
        if (!body) continue;
        for (const auto& component : body->GetObject().Components())
            if (auto* joint = dynamic_cast<Joint*>(component.get()))
                if (!joint->IsDestroyRequested()) joint->SetEnabled(enabled);
    }
}

// One sample per frame: a second call in the same frame replaces the first.
void Ragdoll::Record(PartState& part, double now) {
    const Transform& transform = part.body->GetTransform();
    Sample sample{now, transform.Position(), transform.Rotation()};
    if (part.samples > 0 && part.last.time == now) {
        part.last = sample;
        return;
    }
    part.previous = part.last;
    part.last = sample;
    part.samples = std::min(part.samples + 1, 2);
}

Vec3 Ragdoll::LinearVelocityOf(const PartState& part) {
    double seconds = part.last.time - part.previous.time;
    if (part.samples < 2 || !(seconds > 0.0)) return Vec3(0.0f);
    return (part.last.position - part.previous.position) / static_cast<float>(seconds);
}

// The turn from the previous sample to the last, as an axis times radians per second.
Vec3 Ragdoll::AngularVelocityOf(const PartState& part) {
    double seconds = part.last.time - part.previous.time;
    if (part.samples < 2 || !(seconds > 0.0)) return Vec3(0.0f);
    Quat turn = part.last.rotation * glm::inverse(part.previous.rotation);
    if (turn.w < 0.0f) turn = -turn;  // the shorter way round
    Vec3 axis(turn.x, turn.y, turn.z);
    float sine = glm::length(axis);
    if (sine < 1e-9f) return Vec3(0.0f);
    float radians = 2.0f * std::atan2(sine, turn.w);
    return axis / sine * (radians / static_cast<float>(seconds));
}

}  // namespace engine
