/*
 * Fills an AnimationController from its JSON record, reporting problems at their place in the
 * file. ReadAnimationController goes through parameters, states, entry and transitions in that
 * order, because names in the later sections are turned into indices by looking them up in the
 * controller filled so far. The helpers return false on a problem but mostly carry on with the
 * neighbouring fields, so one load can report many mistakes. On failure the controller may be left
 * partly filled.
 */
#include "engine/animation/controller_file.hpp"

#include "engine/animation/file_checks.hpp"
#include "engine/data/field_codec.hpp"
#include "engine/data/problem.hpp"

namespace engine {
namespace {

// Reserved word: ReadStateName refuses it as a state's name, so ReadStateRef can take it as every
// state without ambiguity.
constexpr const char* kAny = "any";
const std::vector<std::string> kControllerKeys{"format", "type",   "parameters",
                                               "entry",  "states", "transitions"};
const std::vector<std::string> kStateKeys{"name", "clip", "speed", "loop"};
const std::vector<std::string> kTransitionKeys{"from", "to", "when", "exit_time", "reenter"};

bool ReadParameters(const Json& value, std::vector<AnimationParameter>& parameters,
                    const ReadContext& context) {
    if (!value.is_object()) {
        context.Error("expected booleans with their defaults {\"run\": false}, found " +
                      Describe(value));
        return false;
    }
    // Too many entries reject the whole section before one is read, so nothing is added to
    // `parameters`.
    if (!WithinCount(value.size(), kMaxControllerParameters, "a controller", "booleans", context))
        return false;
    bool ok = true;
    for (const auto& [name, default_value] : value.items()) {
        AnimationParameter parameter{name, false};
        if (name.empty()) {
            context.At(name).Error("a boolean needs a name");
            ok = false;
        } else if (FieldCodec<bool>::Read(default_value, parameter.Default, context.At(name))) {
            // A boolean with an unreadable default is left out, so a condition naming it fails its
            // lookup too.
            parameters.push_back(parameter);
        } else {
            ok = false;
        }
    }
    return ok;
}

bool ReadStateName(const Json& state, std::string& name, const ReadContext& context) {
    if (!state.contains("name")) {
        context.Error("a state needs a \"name\"");
        return false;
    }
    if (!ReadName(state["name"], name, "a state name", context.At("name"))) return false;
    if (name == kAny) {
        context.At("name").Error(
            "\"any\" stands for every state in transitions; call this "
            "state otherwise");
        return false;
    }
    return true;
}

// 0 passes and -1 is reported; by then `speed` has already been overwritten, so callers must go by
// the result.
bool ReadSpeed(const Json& value, float& speed, const ReadContext& context) {
    if (!FieldCodec<float>::Read(value, speed, context)) return false;
    if (speed >= 0.0f) return true;
    context.Error("a state's speed cannot be negative, found " + value.dump());
    return false;
}

bool ReadStateFields(const Json& value, AnimationState& state, const ReadContext& context) {
    bool ok = true;
    if (value.contains("clip"))
        ok = FieldCodec<std::shared_ptr<const AnimationClip>>::Read(value["clip"], state.Clip,
                                                                    context.At("clip"));
    // The read stands to the left of `&& ok`, so it runs and reports even when the clip before it
    // failed.
    if (value.contains("speed"))
        ok = ReadSpeed(value["speed"], state.Speed, context.At("speed")) && ok;
    if (value.contains("loop")) {
        // Read into a local first, so state.Loop is assigned only from a readable value and
        // otherwise stays as constructed.
        bool loop = false;
        if (FieldCodec<bool>::Read(value["loop"], loop, context.At("loop"))) {
            state.Loop = loop;
        } else {
            ok = false;
        }
    }
    return ok;
}

// A state whose name could be read is kept even when other fields are wrong, so
// that transitions naming it are not reported as well.
bool ReadState(const Json& value, std::vector<AnimationState>& states, const ReadContext& context) {
    if (!value.is_object()) {
        context.Error(
            "expected a state {\"name\": \"idle\", \"clip\": \"animations/...\"}, found " +
            Describe(value));
        return false;
    }
    bool ok = CheckKnownKeys(value, kStateKeys, "a state", context);
    AnimationState state;
    // Without a usable name no transition could refer to the state, so it is dropped and its other
    // fields go unread.
    if (!ReadStateName(value, state.Name, context)) return false;
    // Transitions refer to states by name, so a name must be unique; the first state stays and the
    // second is not added.
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].Name != state.Name) continue;
        context.At("name").Error("a second state named \"" + state.Name + "\"");
        return false;
    }
    ok = ReadStateFields(value, state, context) && ok;
    states.push_back(std::move(state));
    return ok;
}

// Takes the root rather than the list, so that a missing "states" can be reported on the
// controller itself.
bool ReadStates(const Json& root, std::vector<AnimationState>& states, const ReadContext& context) {
    if (!root.contains("states")) {
        context.Error("missing \"states\": a controller needs at least one state");
        return false;
    }
    const Json& list = root["states"];
    ReadContext at = context.At("states");
    if (!list.is_array() || list.empty()) {
        at.Error("expected a list of at least one state, found " + Describe(list));
        return false;
    }
    if (!WithinCount(list.size(), kMaxControllerStates, "a controller", "states", at)) return false;
    bool ok = true;
    // The order in which states are added here gives the indices that the entry and the
    // transitions store.
    for (std::size_t i = 0; i < list.size(); ++i)
        ok = ReadState(list[i], states, at.At(i)) && ok;
    return ok;
}

// A state by name; "any" too when `any_allowed` (as kAnyState).
bool ReadStateRef(const Json& value, int& index, bool any_allowed,
                  const AnimationController& controller, const ReadContext& context) {
    std::string name;
    if (!ReadName(value, name, "a state name", context)) return false;
    if (name == kAny && !any_allowed) {
        context.Error("\"any\" can only be a transition's \"from\"");
        return false;
    }
    if (name == kAny) {
        index = AnimationTransition::kAnyState;
        return true;
    }
    // The reference is stored as an index into the states, so they must all be read before this
    // and keep their order afterwards. On failure `index` is left as it was.
    int found = controller.FindState(name);
    if (found >= 0) {
        index = found;
        return true;
    }
    context.Error("no state named \"" + name + "\"" + DidYouMean(name, controller.StateNames()));
    return false;
}

// Each member becomes one condition, a parameter's index with the value it must have: {"run":
// true, "idle": false} gives two. An unknown name does not end the loop, so the remaining ones are
// still checked.
bool ReadConditions(const Json& value, std::vector<AnimationCondition>& when,
                    const AnimationController& controller, const ReadContext& context) {
    if (!value.is_object()) {
        context.Error("expected booleans to hold {\"run\": true}, found " + Describe(value));
        return false;
    }
    bool ok = true;
    for (const auto& [name, required] : value.items()) {
        AnimationCondition condition{controller.FindParameter(name), true};
        if (condition.Parameter < 0) {
            context.At(name).Error("no boolean named \"" + name + "\"" +
                                   DidYouMean(name, controller.ParameterNames()));
            ok = false;
        } else if (FieldCodec<bool>::Read(required, condition.Value, context.At(name))) {
            when.push_back(condition);
        } else {
            ok = false;
        }
    }
    return ok;
}

// Each end is read whatever happened to the other; the joint result decides whether ReadFlags may
// look at transition.From.
bool ReadEndpoints(const Json& value, AnimationTransition& transition,
                   const AnimationController& controller, const ReadContext& context) {
    bool ok = true;
    if (value.contains("from")) {
        ok = ReadStateRef(value["from"], transition.From, true, controller, context.At("from"));
    } else {
        context.Error("a transition needs a \"from\": a state's name or \"any\"");
        ok = false;
    }
    if (value.contains("to")) {
        ok = ReadStateRef(value["to"], transition.To, false, controller, context.At("to")) && ok;
    } else {
        context.Error("a transition needs a \"to\": a state's name");
        ok = false;
    }
    return ok;
}

bool ReadFlags(const Json& value, AnimationTransition& transition, const ReadContext& context) {
    bool ok = true;
    if (value.contains("exit_time"))
        ok = FieldCodec<bool>::Read(value["exit_time"], transition.ExitTime,
                                    context.At("exit_time"));
    if (value.contains("reenter")) {
        ok = FieldCodec<bool>::Read(value["reenter"], transition.Reenter, context.At("reenter")) &&
             ok;
        // Compares transition.From, so the ends must have been read before. {"from": "run",
        // "reenter": true} is refused here, while "reenter": false is accepted with any "from".
        if (ok && transition.Reenter && transition.From != AnimationTransition::kAnyState) {
            context.At("reenter").Error("only transitions from \"any\" take \"reenter\"");
            ok = false;
        }
    }
    return ok;
}

bool ReadTransition(const Json& value, AnimationTransition& transition,
                    const AnimationController& controller, const ReadContext& context) {
    if (!value.is_object()) {
        context.Error(
            "expected a transition {\"from\": ..., \"to\": ..., \"when\": {...}}, found " +
            Describe(value));
        return false;
    }
    bool ok = CheckKnownKeys(value, kTransitionKeys, "a transition", context);
    // Kept apart from `ok`: an unknown key must not stop the flags from being read, but a bad end
    // must.
    bool ends_ok = ReadEndpoints(value, transition, controller, context);
    ok = ends_ok && ok;
    if (value.contains("when"))
        ok = ReadConditions(value["when"], transition.When, controller, context.At("when")) && ok;
    // "reenter" is checked against "from", so only once "from" is known.
    if (ends_ok) ok = ReadFlags(value, transition, context) && ok;
    // Asked only when nothing else was wrong, since conditions that failed to read also leave When
    // empty and are already reported. {"from": "run", "to": "idle"} alone is refused here, and so
    // is an empty "when" without "exit_time": true.
    if (ok && transition.When.empty() && !transition.ExitTime) {
        context.Error("a transition needs booleans in \"when\" or \"exit_time\": true");
        return false;
    }
    return ok;
}

// Unlike a state, a transition with a problem is left out: nothing else in the file refers to it,
// so dropping it causes no further reports.
bool ReadTransitions(const Json& list, AnimationController& controller,
                     const ReadContext& context) {
    if (!list.is_array()) {
        context.Error("expected a list of transitions, found " + Describe(list));
        return false;
    }
    if (!WithinCount(list.size(), kMaxControllerTransitions, "a controller", "transitions",
                     context))
        return false;
    bool ok = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        AnimationTransition transition;
        if (ReadTransition(list[i], transition, controller, context.At(i))) {
            controller.Transitions.push_back(std::move(transition));
        } else {
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool ReadAnimationController(AnimationController& controller, const Json& root,
                             const ReadContext& context) {
    bool ok = CheckKnownKeys(root, kControllerKeys, "an AnimationController", context);
    if (root.contains("parameters"))
        ok = ReadParameters(root["parameters"], controller.Parameters, context.At("parameters")) &&
             ok;
    ok = ReadStates(root, controller.States, context) && ok;
    // Without a state, the entry and the transitions could only add follow-up errors; ReadStates
    // has already reported the cause.
    if (controller.States.empty()) return false;
    if (root.contains("entry"))
        ok =
            ReadStateRef(root["entry"], controller.Entry, false, controller, context.At("entry")) &&
            ok;
    // Comes last, as conditions look up the parameters and the ends look up the states.
    if (root.contains("transitions"))
        ok = ReadTransitions(root["transitions"], controller, context.At("transitions")) && ok;
    return ok;
}

}  // namespace engine
