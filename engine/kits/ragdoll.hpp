#pragma once
// A character rig that can go limp: a component on the character's root.
//
// The parts are the RigidBodies of the root's descendants (found when the component
// is created, inactive ones included), or the bodies listed in Parts when a designer
// names them; the joints are the Joint components on the parts' objects.
//
// Modes:
// - Connected to the animation (the start): the parts are kinematic, their joints
//   are off, and they follow the transforms the animation players of the root
//   (Animator, LegacyAnimation) give them.
// - Ragdoll (Disconnect / EnterRagdollMode): the root's animation players are
//   switched off, the parts are simulated and held by their joints, which join the
//   simulation as the parts stand then. Each part starts with the velocity it had
//   over the last sampled frame (kinematic parts are sampled once per frame after the
//   animation posed them), so a running character falls on.
// - Left (LeaveRagdollMode): the parts are kinematic again, back in the local pose
//   they had when they went limp, the joints off and the animation players that were
//   switched off switched on: the parts move rigidly with the root and the animation
//   poses them again.
//
// Going limp and leaving happen at once; the physics sees the new mode at its next
// step (velocities are set at once).
//
// The root and everything below it are one character to the physics: no two
// colliders of the rig pair, whether limp or not (PhysicsWorld::AddCharacter).

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace engine {

class AnimatedComponent;
class Joint;
class RigidBody;

class Ragdoll : public Component {
  public:
    // When empty, every RigidBody below the root (not the root's own).
    std::vector<Ref<RigidBody>> Parts;

    // From the animation: the body falls limp keeping its velocities.
    void Disconnect();
    // Limp again after LeaveRagdollMode; nothing when already limp.
    void EnterRagdollMode();
    // Kinematic, posed by the animation, moving with the root; nothing when not limp.
    void LeaveRagdollMode();
    bool IsRagdoll() const { return limp_; }

    // The live parts' bodies and the joints between them.
    std::vector<RigidBody*> Bodies();
    std::vector<Joint*> Joints();
    // A body that joins the rig after it was built (a cut piece); it takes the
    // rig's current mode at the next mode change.
    void AddPart(RigidBody& body);

  protected:
    void OnCreated() override;
    void OnAfterFrame() override;
    void OnDestroyed() override;

  private:
    struct Sample {
        double time = 0.0;  // game seconds
        Vec3 position{0.0f};
        Quat rotation = kIdentity;
    };
    struct PartState {
        Ref<RigidBody> body;
        Sample previous;
        Sample last;
        int samples = 0;
        Vec3 limp_local_position{0.0f};
        Quat limp_local_rotation = kIdentity;
        bool has_limp_pose = false;
        Vec3 fall_velocity{0.0f};  // taken as it goes limp, given once it is dynamic
        Vec3 fall_spin{0.0f};
    };

    void Collect();
    void CollectIfChanged();
    void GoLimp();
    void SuspendAnimation();
    void ResumeAnimation();
    void SetJointsEnabled(bool enabled);
    static void Record(PartState& part, double now);
    static Vec3 LinearVelocityOf(const PartState& part);
    static Vec3 AngularVelocityOf(const PartState& part);

    std::vector<PartState> parts_;
    std::vector<Ref<RigidBody>> collected_from_;  // Parts as it was when collected
    std::vector<Ref<AnimatedComponent>> suspended_;
    bool collected_ = false;
    bool limp_ = false;
};

}  // namespace engine
