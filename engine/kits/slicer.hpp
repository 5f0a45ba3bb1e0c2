#pragma once
// The character slicer: a component on a character's root that turns the character
// into a ragdoll, whole or cut in two by a plane.
//
// The character's parts are its Ragdoll's bodies when the root has a Ragdoll, else
// every RigidBody below the root. Converting destroys the root's Animator (at the
// end of the frame, switched off at once; game code sees the character as dead by
// it being gone), switches off its other animation players and frees every part as
// a simulated body, joined by its joints so that it falls as a whole.
//
// A cut (see Cut) also splits every part whose mesh the plane crosses into two
// pieces: new objects beside the part, each with its capped half of the mesh, a
// RigidBody with its share of the part's mass and a collider: a box around its
// half, or for a part with a capsule collider (a limb) a capsule on the same axis
// spanning its half, within the part's own capsule.
// The part keeps its object (its children hang from it) but loses its renderer,
// colliders, body and joints. Joints whose two ends end up on different sides of
// the plane are removed; those that held a split part hold the piece on the
// joint's side instead.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/kits/slicer_mesh.hpp"

namespace engine {

class RigidBody;

class CharacterSlicer : public Component {
  public:
    // Metres per second each side of a cut moves away from the plane, on top of the
    // velocity it had.
    float SeparationSpeed = 0.5f;

    // Every part gets this velocity (m/s) and angular velocity (rad/s, world axes).
    void ConvertToRagdoll(Vec3 velocity, Vec3 angular_velocity);
    // The parts keep the velocities they had (the Ragdoll's estimate; at rest without one).
    void ConvertToRagdoll();
    // Converts and cuts along `plane` (world space); returns how many parts were split.
    int Cut(const Plane& plane);

    // The live parts' bodies now (cut pieces included).
    std::vector<RigidBody*> PartBodies();

  private:
    void Free();
    void StopAnimation();
};

}  // namespace engine
