#pragma once
// The steps of a cut, on the parts of one character (used by CharacterSlicer).

#include <vector>

#include "engine/kits/slicer_mesh.hpp"

namespace engine {

class Joint;
class RigidBody;

namespace slicing {

// A part the plane crossed and the two pieces that replace it.
struct SplitPart {
    RigidBody* original = nullptr;
    RigidBody* above = nullptr;
    RigidBody* below = nullptr;
};

// `plane` in the local space of `transform` (scale included), unit normal.
Plane ToLocal(const Plane& plane, const Mat4& local_to_world);

// Whether the part's centre (its mesh's bounds centre, else its origin) is above.
bool PartAbove(const RigidBody& part, const Plane& plane);

// Makes the two pieces of `part` when the plane crosses its mesh; `split.original`
// stays null otherwise. The part itself is left as it is (see Retire).
SplitPart Split(RigidBody& part, const Plane& plane);

// Takes the split part's renderer, colliders, body and joints out now and destroys
// them at the end of the frame.
void Retire(RigidBody& part);

// Joints across the plane go; joints that held a split part are moved to its piece
// on the joint's side.
void Rewire(const std::vector<Joint*>& joints, const std::vector<SplitPart>& splits,
            const Plane& plane);

}  // namespace slicing
}  // namespace engine
