#pragma once
// Joints between rigid bodies, added at run time. A joint lives on an object with
// a RigidBody and holds it to ConnectedBody (or to the world when none is set).
// The two are held as they stand when the joint joins the simulation (at the
// next step after it is enabled); its fields are read then.

#include <limits>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/physics_link.hpp"

namespace engine {

class RigidBody;

class Joint : public Component {
  public:
    // None: the joint holds its body to the world. Set but gone (destroyed, out of the
    // simulation): the joint waits until the body is back.
    Ref<RigidBody> ConnectedBody;
    Vec3 Anchor{0.0f};  // where the two are joined, local space of this object
    // Newtons; past it the joint breaks and stays broken until it is enabled again.
    float BreakForce = std::numeric_limits<float>::infinity();
    bool EnableCollision = false;  // between the two joined bodies

    bool IsBroken() const { return broken_; }
    bool InSimulation() const { return link_.Linked(); }

  protected:
    Joint() = default;
    Joint(const Joint&) = default;

    void OnEnabled() override;
    void OnDisabled() override;

  private:
    friend class PhysicsWorld;
    friend struct detail::PhysicsState;
    detail::PhysicsLink link_;
    bool broken_ = false;
};

// Ball and socket with limits: twist about Axis, swing about SwingAxis (swing 1) and
// about the axis normal to both (swing 2). Degrees, measured from the pose at which
// the joint joined the simulation.
class CharacterJoint final : public Joint {
  public:
    Vec3 Axis{1.0f, 0.0f, 0.0f};       // twist axis, local space
    Vec3 SwingAxis{0.0f, 1.0f, 0.0f};  // local space
    float LowTwistLimit = -20.0f;
    float HighTwistLimit = 70.0f;
    float Swing1Limit = 40.0f;
    float Swing2Limit = 40.0f;
};

// Holds the two bodies in their relative pose.
class FixedJoint final : public Joint {};

}  // namespace engine
