/*
 * Turns a character's parts into simulated bodies and, for a cut, replaces those the plane splits
 * by two pieces. Conversion and cut share the same first steps: stop the root's animation, then
 * free the parts. The cut then splits parts, rewires joints, hands the pieces to the Ragdoll,
 * gathers velocities while retiring the split parts, syncs physics and writes the velocities last.
 * The parts are looked up anew on each call, so a later cut finds the pieces of an earlier one.
 */
#include "engine/kits/slicer.hpp"

#include "engine/animation/animation_system.hpp"
#include "engine/animation/animator.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/kits/ragdoll.hpp"
#include "engine/kits/slicer_pieces.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {
namespace {

std::vector<Joint*> JointsOf(const std::vector<RigidBody*>& bodies) {
    std::vector<Joint*> joints;
    for (RigidBody* body : bodies)
        for (Joint* joint : body->GetObject().GetComponents<Joint>())
            if (!joint->IsDestroyRequested()) joints.push_back(joint);
    return joints;
}

// The velocity of the point `at` of a body moving with `linear` and turning with `angular`.
Vec3 PointVelocity(Vec3 linear, Vec3 angular, Vec3 centre, Vec3 at) {
    // Turning at 2 rad/s about z, a point 0.5 m along x from the centre gains (0, 1, 0) m/s.
    return linear + glm::cross(angular, at - centre);
}

}  // namespace

void CharacterSlicer::ConvertToRagdoll(Vec3 velocity, Vec3 angular_velocity) {
    // Converting comes first because freeing the parts can set their velocities, which would
    // overwrite these.
    ConvertToRagdoll();
    for (RigidBody* body : PartBodies()) {
        body->SetVelocity(velocity);
        body->SetAngularVelocity(angular_velocity);
    }
}

void CharacterSlicer::ConvertToRagdoll() {
    StopAnimation();
    Free();
}

int CharacterSlicer::Cut(const Plane& plane) {
    ConvertToRagdoll();
    std::vector<RigidBody*> bodies = PartBodies();
    std::vector<slicing::SplitPart> splits;
    for (RigidBody* body : bodies) {
        slicing::SplitPart split = slicing::Split(*body, plane);
        if (split.original) splits.push_back(split);
    }
    // Joints are rewired while the split parts still have theirs, since Retire removes the joints
    // that the pieces' joints are copied from.
    slicing::Rewire(JointsOf(bodies), splits, plane);
    Ragdoll* ragdoll = GetObject().GetComponent<Ragdoll>();
    for (const slicing::SplitPart& split : splits) {
        if (ragdoll) ragdoll->AddPart(*split.above);
        if (ragdoll) ragdoll->AddPart(*split.below);
    }
    // Velocities before the split parts go: the pieces carry on as their part moved.
    std::vector<std::pair<RigidBody*, Vec3>> pushes;
    for (RigidBody* body : bodies)
        pushes.emplace_back(body, body->Velocity());
    for (const slicing::SplitPart& split : splits) {
        Vec3 linear = split.original->Velocity();
        Vec3 angular = split.original->AngularVelocity();
        Vec3 centre = split.original->GetTransform().Position();
        for (RigidBody* piece : {split.above, split.below})
            pushes.emplace_back(
                piece, PointVelocity(linear, angular, centre, piece->GetTransform().Position()));
        slicing::Retire(*split.original);
    }
    GetObject().GetWorld().System<PhysicsWorld>().SyncTransforms();
    for (auto& [body, velocity] : pushes) {
        // The split parts came in with `bodies`; retired by now, they are skipped and only their
        // pieces are pushed.
        if (body->IsDestroyRequested()) continue;
        // With a speed of 0.5, a part moving at 1 m/s along the normal without spin leaves pieces
        // at 1.5 above and 0.5 below. Parts left whole are pushed too, by the side their centre is
        // on.
        float away = slicing::PartAbove(*body, plane) ? SeparationSpeed : -SeparationSpeed;
        body->SetVelocity(velocity + plane.Normal * away);
    }
    // Zero means no part was split, yet the character has been converted and its parts pushed.
    return static_cast<int>(splits.size());
}

std::vector<RigidBody*> CharacterSlicer::PartBodies() {
    std::vector<RigidBody*> bodies;
    if (Ragdoll* ragdoll = GetObject().GetComponent<Ragdoll>()) {
        bodies = ragdoll->Bodies();
    } else {
        for (RigidBody* body : GetObject().GetComponentsInChildren<RigidBody>(true))
            if (&body->GetObject() != &GetObject()) bodies.push_back(body);
    }
    // Destruction is only requested at first, so retired parts can still turn up in the lookup.
    std::erase_if(bodies, [](RigidBody* body) { return body->IsDestroyRequested(); });
    return bodies;
}

// With a Ragdoll the rig goes limp through it (keeping its velocities); without
// one the parts are set free here, at rest, with their joints on.
void CharacterSlicer::Free() {
    if (Ragdoll* ragdoll = GetObject().GetComponent<Ragdoll>()) {
        ragdoll->Disconnect();
        return;
    }
    std::vector<RigidBody*> bodies = PartBodies();
    for (RigidBody* body : bodies)
        body->IsKinematic = false;
    for (Joint* joint : JointsOf(bodies))
        joint->SetEnabled(true);
    GetObject().GetWorld().System<PhysicsWorld>().SyncTransforms();
    for (RigidBody* body : bodies) {
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
    }
}

// The Animator is switched off now so that it poses nothing more this frame; it is
// gone at the end of the frame.
void CharacterSlicer::StopAnimation() {
    for (AnimatedComponent* player : GetObject().GetComponents<AnimatedComponent>()) {
        // A second conversion in the same frame can still find the Animator that the first one
        // destroyed.
        if (player->IsDestroyRequested()) continue;
        if (auto* animator = dynamic_cast<Animator*>(player)) {
            animator->SetEnabled(false);
            GetObject().GetWorld().Destroy(animator);
        } else {
            player->SetEnabled(false);
        }
    }
}

}  // namespace engine
