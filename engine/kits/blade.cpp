/*
 * Turns a blade's trigger entry into a plane cut through the character it met. Each fixed step
 * shifts the latest position into a two-position history; an entry derives the flight direction
 * from it, crosses that with the cutting direction and passes the plane to the slicer.
 */
#include "engine/kits/blade.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/kits/slicer.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

constexpr float kStill = 1e-6f;  // metres (or metres per second): no flight to speak of

}  // namespace

Vec3 SlicingBlade::FlightDirection() const {
    Vec3 moved = step_to_ - step_from_;
    // After a single step both ends hold the same position, so a movement needs two.
    if (steps_seen_ >= 2 && glm::length(moved) > kStill) return glm::normalize(moved);
    if (const RigidBody* body = GetObject().GetComponentInParent<RigidBody>()) {
        Vec3 velocity = body->Velocity();
        if (glm::length(velocity) > kStill) return glm::normalize(velocity);
    }
    return GetTransform().Forward();
}

// Runs before each physics step: the step's entries then come with the movement
// that led to them.
void SlicingBlade::OnFixedStep() {
    step_from_ = steps_seen_ > 0 ? step_to_ : GetTransform().Position();
    step_to_ = GetTransform().Position();
    steps_seen_ = std::min(steps_seen_ + 1, 2);
}

void SlicingBlade::OnTriggerEnter(Collider& other) {
    auto* slicer = other.GetObject().GetComponentInParent<CharacterSlicer>();
    if (!slicer || slicer->IsDestroyRequested() || HasCut(slicer->GetObject())) return;
    // Recorded before the plane is checked, so a meeting that ends in the warning below also
    // counts and is not retried.
    cut_.push_back(&slicer->GetObject());
    Vec3 flight = FlightDirection();
    Vec3 cutting = GetTransform().TransformDirection(CuttingDirection);
    // Flight (0, 0, 1) with cutting (0, 1, 0) gives the normal (-1, 0, 0).
    Vec3 normal = glm::cross(flight, cutting);
    // Negated so that a NaN length is also refused.
    if (!(glm::length(normal) > kStill)) {
        Log::Warning("the SlicingBlade of \"" + GetObject().Name() +
                     "\" cuts along its flight (CuttingDirection is parallel to it); "
                     "set a CuttingDirection across the flight");
        return;
    }
    slicer->Cut(Plane::Through(GetTransform().Position(), glm::normalize(normal)));
}

bool SlicingBlade::HasCut(const Object& character) const {
    return std::any_of(cut_.begin(), cut_.end(),
                       [&](const Ref<Object>& done) { return done.Get() == &character; });
}

}  // namespace engine
