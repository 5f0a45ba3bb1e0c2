#pragma once
// Animation controllers: named booleans, states that play clips, and
// transitions between states on those booleans. An Animator runs one.
//
// Each frame at most one transition is taken: the first that holds among the
// transitions from any state, then among those from the current state, each in
// written order. A transition holds when every boolean of its condition has the
// required value and, with an exit time, the state's clip has played its whole
// length since the state was entered. A transition into the state already
// playing (an any-state transition marked Reenter, or a state's transition to
// itself) also needs something new since that state was entered: one of its
// booleans set again, or its exit time reached; otherwise a held boolean would
// restart the state every frame.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.hpp"

namespace engine {

struct AnimationParameter {
    std::string Name;
    bool Default = false;
};

struct AnimationState {
    std::string Name;
    std::shared_ptr<const AnimationClip> Clip;  // null: a state that poses nothing
    float Speed = 1.0f;                         // multiplies the Animator's speed; >= 0
    std::optional<bool> Loop;                   // overrides the clip's own setting

    bool Loops() const { return Loop ? *Loop : Clip && Clip->Loop; }
    float Length() const { return Clip ? Clip->Length : 0.0f; }
};

struct AnimationCondition {
    int Parameter = 0;  // index into Parameters
    bool Value = true;
};

struct AnimationTransition {
    static constexpr int kAnyState = -1;
    int From = kAnyState;  // index into States, or kAnyState
    int To = 0;
    std::vector<AnimationCondition> When;  // all must hold
    bool ExitTime = false;
    bool Reenter = false;  // any-state transitions only: may restart the current state
};

struct AnimationController {
    std::vector<AnimationParameter> Parameters;
    std::vector<AnimationState> States;
    std::vector<AnimationTransition> Transitions;
    int Entry = 0;  // the state an Animator starts in

    // -1 when there is none of that name.
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
    std::vector<std::string> ParameterNames() const;
    std::vector<std::string> StateNames() const;

    // Parameter names that game code asked for and this controller lacks.
    ReportedNames UnknownParameters;
};

}  // namespace engine
