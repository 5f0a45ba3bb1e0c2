/*
 * Connects a component to its object's world: enabling and timed routines are forwarded there, but
 * only while the object's state allows it.
 */
#include "engine/core/component.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

Component::~Component() {
    // `object_` may still be null here, and a component without routines never touches the world.
    if (first_routine_ && object_) object_->GetWorld().Routines().StopAll(*this);
    HandleTable::Release(handle_);
}

Transform& Component::GetTransform() const {
    return object_->transform;
}

bool Component::CompareTag(std::string_view tag) const {
    return object_->CompareTag(tag);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // The flag is stored even when the world is not told, so a change made before creation or on
    // an inactive object is not lost.
    enabled_ = enabled;
    if (!object_ || !created_ || !object_->IsLive() || !object_->ActiveInHierarchy()) return;
    World& world = object_->GetWorld();
    if (enabled) {
        world.Enable(*this);
    } else if (live_) {
        // An enabled component may not be live yet; then there is nothing to disable.
        world.Disable(*this);
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!object_ || !object_->IsLive() || !object_->ActiveInHierarchy()) {
        Log::Warning("a timed routine of " + Type().name + " on \"" +
                     (object_ ? object_->Name() : std::string("?")) +
                     "\" was not started: its object is inactive");
        // 0 stands for no routine, and StopRoutine ignores it.
        return 0;
    }
    return object_->GetWorld().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (object_ && id != 0) object_->GetWorld().Routines().Stop(*this, id);
}

void Component::StopAllRoutines() {
    if (object_ && first_routine_) object_->GetWorld().Routines().StopAll(*this);
}

}  // namespace engine
