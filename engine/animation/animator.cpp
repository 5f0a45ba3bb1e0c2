/*
 * Runs the state machine of an AnimationController on one object and plays the clip of the current
 * state. Bind compares bound_ with Controller and, when they differ, rebuilds the values, the
 * resolved parts and the playback. Animate binds first, then takes at most one transition,
 * advances, poses and queues the passed events. SetBool and Enter share one counter that puts
 * boolean changes and state entries in order, which Holds needs to judge a re-entry.
 */
#include "engine/animation/animator.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/data/problem.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

// CurrentState returns a reference, so the empty name must outlive the call.
const std::string kNoState;

// The entry state, kept within the states (a controller made in code may be off).
std::size_t EntryOf(const AnimationController& controller) {
    // Without states `last` would be -1 and the bounds of clamp reversed, so callers rule out an
    // empty list first.
    int last = static_cast<int>(controller.States.size()) - 1;
    return static_cast<std::size_t>(std::clamp(controller.Entry, 0, last));
}

}  // namespace

void Animator::SetBool(std::string_view name, bool value) {
    // Binding resets the booleans to their defaults, so it has to come before the write; otherwise
    // the next Animate would wipe the value.
    Bind();
    int index = ParameterOrReport(name);
    if (index < 0) return;
    values_[static_cast<std::size_t>(index)] = value;
    // The stamp moves even when the value stays the same: setting a true boolean to true again
    // counts as new for a re-entry.
    set_at_[static_cast<std::size_t>(index)] = ++set_counter_;
}

bool Animator::GetBool(std::string_view name) const {
    int index = ParameterOrReport(name);
    if (index < 0) return false;
    auto at = static_cast<std::size_t>(index);
    // Not bound yet: the value binding would give it.
    return bound_ == Controller ? values_[at] : Controller->Parameters[at].Default;
}

const std::string& Animator::CurrentState() const {
    if (bound_ == Controller)
        return state_ < 0 ? kNoState : bound_->States[static_cast<std::size_t>(state_)].Name;
    if (!Controller || Controller->States.empty()) return kNoState;
    return Controller->States[EntryOf(*Controller)].Name;
}

void Animator::Animate(float scaled_delta_seconds) {
    float step = scaled_delta_seconds * std::max(Speed, 0.0f);
    // The negated test also stops on a NaN step. A frozen animator doesn't bind here either.
    if (!(step > 0.0f) || !Bind()) return;
    // The transition comes before the advance, so the new clip gets this frame's step: 0.02 s at
    // Speed 1 and a state speed of 2 advances it by 0.04 s.
    if (const AnimationTransition* transition = PendingTransition()) Enter(transition->To);
    const AnimationState& state = bound_->States[static_cast<std::size_t>(state_)];
    passed_.clear();
    playback_.Advance(step * state.Speed, state.Loops(), passed_);
    playback_.Pose();
    Queue(playback_.Clip(), passed_);
}

bool Animator::Bind() {
    // A controller without states leaves state_ at -1, so later calls answer false here until
    // another Controller is set.
    if (bound_ == Controller) return state_ >= 0;
    bound_ = Controller;
    state_ = -1;
    playback_.Clear();
    state_parts_.clear();
    values_.clear();
    if (!bound_ || bound_->States.empty()) return false;
    for (const AnimationParameter& parameter : bound_->Parameters)
        values_.push_back(parameter.Default);
    // The counter isn't reset for a new controller, but stamps of 0 can't be above entered_at_, so
    // defaults never count as newly set.
    set_at_.assign(values_.size(), 0);
    // A state without a clip gets an empty entry, which keeps the list in step with the state
    // indices. The list is complete before Enter passes the address of an entry to the playback,
    // as growing it could move the entries.
    for (const AnimationState& state : bound_->States)
        state_parts_.push_back(state.Clip ? BindParts(*state.Clip, GetObject())
                                          : std::vector<Ref<Object>>{});
    Enter(static_cast<int>(EntryOf(*bound_)));
    return true;
}

void Animator::Enter(int state) {
    state_ = state;
    entered_at_ = set_counter_;
    auto at = static_cast<std::size_t>(state);
    playback_.Start(bound_->States[at].Clip, &state_parts_[at]);
}

const AnimationTransition* Animator::PendingTransition() const {
    for (const AnimationTransition& transition : bound_->Transitions)
        if (transition.From == AnimationTransition::kAnyState && Holds(transition))
            return &transition;
    for (const AnimationTransition& transition : bound_->Transitions)
        if (transition.From == state_ && Holds(transition)) return &transition;
    return nullptr;
}

bool Animator::Holds(const AnimationTransition& transition) const {
    // An empty condition list passes, leaving the exit time, if any, to decide.
    for (const AnimationCondition& condition : transition.When)
        if (values_[static_cast<std::size_t>(condition.Parameter)] != condition.Value) return false;
    if (transition.ExitTime && !playback_.PlayedThrough()) return false;
    if (transition.To != state_) return true;
    // Back into the state that plays: only for something new since it was entered.
    if (transition.From == AnimationTransition::kAnyState && !transition.Reenter) return false;
    if (transition.ExitTime) return true;
    // A boolean set at count 5 before a state entered at count 5 is old; setting it again stamps 6
    // and allows the restart. With no conditions this is false, so such a transition to itself
    // needs an exit time.
    return std::any_of(
        transition.When.begin(), transition.When.end(), [&](const AnimationCondition& condition) {
            return set_at_[static_cast<std::size_t>(condition.Parameter)] > entered_at_;
        });
}

int Animator::ParameterOrReport(std::string_view name) const {
    if (!Controller) {
        if (!reported_no_controller_)
            Log::Warning("animation: the Animator on \"" + GetObject().Path() +
                         "\" has no controller; its booleans (\"" + std::string(name) +
                         "\") are ignored");
        reported_no_controller_ = true;
        return -1;
    }
    int index = Controller->FindParameter(name);
    if (index < 0 && Controller->UnknownParameters.First(name))
        Log::Warning("animation: the controller " + AssetLabel(Controller.get(), "(made in code)") +
                     " has no boolean \"" + std::string(name) + "\" (asked for on \"" +
                     GetObject().Path() + "\")" +
                     DidYouMean(std::string(name), Controller->ParameterNames()));
    return index;
}

}  // namespace engine
