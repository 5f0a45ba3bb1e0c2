#pragma once
// A slicing blade: put it on a slicing arrow together with a trigger collider (the
// arrow is kinematic and fast; the physics reports a trigger it crossed within a
// step, so the blade never flies through a limb unseen).
//
// When the blade's trigger meets a part of a character whose root carries a
// CharacterSlicer, the character is cut by the plane through the blade that holds
// the blade's flight direction and its cutting direction: normal =
// normalize(cross(flight, cutting direction in world space)). The flight direction
// is the blade's movement over the last physics step, else its body's velocity,
// else its forward axis. Each blade cuts a character once; its other parts and the
// pieces it passes through afterwards are left alone.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Object;

class SlicingBlade : public Component {
  public:
    Vec3 CuttingDirection{0.0f, 1.0f, 0.0f};  // the blade's local space; set by game code

    // The direction it flies in now (unit; forward when it has not moved).
    Vec3 FlightDirection() const;
    // How many characters this blade has met: each is cut at the first meeting (unless
    // the cutting direction lay along the flight) and never again by this blade.
    int CutCount() const { return static_cast<int>(cut_.size()); }

  protected:
    void OnFixedStep() override;
    void OnTriggerEnter(Collider& other) override;

  private:
    bool HasCut(const Object& character) const;

    std::vector<Ref<Object>> cut_;
    Vec3 step_from_{0.0f};
    Vec3 step_to_{0.0f};
    int steps_seen_ = 0;
};

}  // namespace engine
