/*
 * Calls component operations by name, either straight from a name and argument or through a
 * binding read from a content file. A call walks a snapshot of handles to the object's components,
 * finds the registered type of each, binds the argument into a callable and runs it on the type's
 * instance pointer. Bound callables are reused where they exist: in BoundCalls for repeated calls,
 * and in OperationBinding, which its codec fills while the file's paths can be resolved. What was
 * not bound beforehand goes through CallOperation, which logs an argument that does not fit.
 */
#include "engine/data/operations.hpp"

#include <algorithm>

#include "engine/core/scratch.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {

// Binds the argument now, without a file to resolve paths in: plain values only.
bool CallOperation(Component& component, const TypeInfo& type, std::string_view name,
                   const Json* argument) {
    const OperationInfo* operation = type.FindOperation(name);
    if (!operation) return false;
    Problems problems;
    // Without a content library, holder, scene or template root in this context, ResolveObject,
    // LoadTemplate and LoadAsset report an error instead of finding anything.
    ReadContext context;
    context.problems = &problems;
    auto call = operation->bind(argument, context);
    if (!call) {
        // Bound again to say where: only a call that fails pays for the label.
        Problems told;
        context.problems = &told;
        context.file = "operation " + std::string(name) + " on " + component.GetObject().Path();
        operation->bind(argument, context);
        for (const std::string& line : told.Formatted())
            Log::Error(line);
        return false;
    }
    call(type.instance(component));
    return true;
}

}  // namespace

namespace {

// Snapshots of handles, in storage reused from call to call (an operation may
// call operations in turn: each depth has its own).
ScratchVectors<Ref<Component>>& Snapshots() {
    static ScratchVectors<Ref<Component>> snapshots;
    return snapshots;
}

void Snapshot(const Object& object, std::vector<Ref<Component>>& out) {
    for (const auto& component : object.Components())
        out.emplace_back(component.get());
}

}  // namespace

namespace {

// Calls `call(component, type)` on each registered component of `object`, which
// says whether it called an operation; how many did. A call may add or remove
// components of the object: the walk is over a snapshot of handles.
template <class Call>
int ForEachTyped(Object& object, const TypeRegistry& registry, Call call) {
    int called = 0;
    auto components = Snapshots().Take();
    Snapshot(object, *components);
    for (const Ref<Component>& ref : *components) {
        // Each handle is resolved just before its call, so a component removed by an earlier
        // operation in this walk is skipped, and one added during the walk is not called.
        Component* component = ref.Get();
        const TypeInfo* type = component ? registry.Find(*component) : nullptr;
        if (type && call(*component, *type)) ++called;
    }
    return called;
}

}  // namespace

// A component that lacks the operation or rejects the argument is not counted: with three
// components, two of which carry the operation and accept the argument, the result is 2.
int InvokeOperation(Object& object, std::string_view name, const Json* argument,
                    const TypeRegistry& registry) {
    return ForEachTyped(object, registry, [&](Component& component, const TypeInfo& type) {
        return CallOperation(component, type, name, argument);
    });
}

int InvokeOperation(Object& object, std::string_view name, const DataValue& argument,
                    BoundCalls& bound, const TypeRegistry& registry) {
    // No argument: nothing to convert, and binding none allocates nothing either.
    if (argument.is_null()) return InvokeOperation(object, name, nullptr, registry);
    return ForEachTyped(object, registry, [&](Component& component, const TypeInfo& type) {
        // The lookup is by component type alone. A BoundCalls used again with another name or
        // argument would therefore run the call bound earlier.
        const BoundCalls::Call* call = bound.Find(type.type);
        if (!call) {
            const OperationInfo* operation = type.FindOperation(name);
            if (!operation) return false;
            Problems problems;
            ReadContext context;
            context.problems = &problems;
            BoundCalls::Call made = operation->bind(ValueOf(argument), context);
            // Bound again to say why, and logged.
            if (!made) return CallOperation(component, type, name, ValueOf(argument));
            // The stored call is the one that runs, so a second component of the same type in this
            // walk finds it and binds nothing.
            call = &bound.Keep(type.type, std::move(made));
        }
        (*call)(type.instance(component));
        return true;
    });
}

bool HasOperation(const Object& object, std::string_view name, const TypeRegistry& registry) {
    // No operation runs in this loop, so it can walk the component list itself without a snapshot.
    for (const auto& component : object.Components()) {
        const TypeInfo* type = registry.Find(*component);
        if (type && type->FindOperation(name)) return true;
    }
    return false;
}

// The result tells only whether the target still exists: it is true even when no component carries
// the operation or the argument is rejected.
bool OperationBinding::Invoke() const {
    Object* object = target.Get();
    if (!object) return false;
    const TypeRegistry& types = registry ? *registry : TypeRegistry::Global();
    auto components = Snapshots().Take();
    Snapshot(*object, *components);
    for (const Ref<Component>& ref : *components) {
        Component* component = ref.Get();
        const TypeInfo* type = component ? types.Find(*component) : nullptr;
        if (!type || !type->FindOperation(operation)) continue;
        // Read adds one entry per component that carries the operation, so two components of one
        // type give two entries with the same key; the first one found serves both.
        auto ready = std::find_if(bound.begin(), bound.end(),
                                  [&](const auto& entry) { return entry.first == type->type; });
        if (ready != bound.end()) {
            ready->second(type->instance(*component));
        } else {
            CallOperation(*component, *type, operation, ValueOf(argument));
        }
    }
    return true;
}

bool FieldCodec<OperationBinding>::Read(const Json& value, OperationBinding& out,
                                        const ReadContext& context) {
    if (!value.is_object() || !value.contains("target") || !value.contains("operation") ||
        !value["operation"].is_string()) {
        context.Error("expected " + Expected() + ", found " + Describe(value));
        return false;
    }
    for (const auto& [key, item] : value.items()) {
        if (key != "target" && key != "operation" && key != "argument") {
            context.At(key).Error("unknown key \"" + key + "\"" +
                                  DidYouMean(key, {"target", "operation", "argument"}));
            return false;
        }
    }
    Ref<Object> target;
    if (!FieldCodec<Ref<Object>>::Read(value["target"], target, context.At("target"))) return false;
    // The read can succeed and still leave the reference empty, and the code below dereferences
    // it.
    if (!target) {
        context.At("target").Error("a binding needs a target object");
        return false;
    }
    std::string name = value["operation"].get<std::string>();
    const TypeRegistry& registry = context.registry ? *context.registry : TypeRegistry::Global();
    const Json* argument = value.contains("argument") ? &value["argument"] : nullptr;
    std::vector<std::pair<std::type_index, std::function<void(void*)>>> bound;
    bool found = false;
    // Collects the operation names of the target's registered components, for the suggestion made
    // when none of them has the wanted one.
    std::vector<std::string> known;
    for (const auto& component : target->Components()) {
        const TypeInfo* type = registry.Find(*component);
        if (!type) continue;
        for (const std::string& op : type->OperationNames())
            known.push_back(op);
        const OperationInfo* operation = type->FindOperation(name);
        if (!operation) continue;
        found = true;
        // Bound now: a wrong argument is reported with the file, and a path in it
        // means what it means in this file.
        auto call = operation->bind(argument, context.At(argument ? "argument" : "operation"));
        // One component that rejects the argument fails the whole binding, even when others before
        // it accepted it.
        if (!call) return false;
        bound.emplace_back(type->type, std::move(call));
    }
    if (!found) {
        context.At("operation")
            .Error("no component of \"" + target->Path() + "\" has an operation \"" + name + "\"" +
                   DidYouMean(name, known));
        return false;
    }
    // Everything is gathered in locals and stored only here, so a read that failed above has left
    // `out` as it was.
    out.bound = std::move(bound);
    out.target = target;
    out.operation = name;
    out.argument = argument ? KeepValue(*argument) : DataValue();
    // Stored as given, null included, in which case Invoke falls back to the global registry. A
    // registry that was given must outlive the binding.
    out.registry = context.registry;
    return true;
}

Json FieldCodec<OperationBinding>::Write(const OperationBinding& binding) {
    Json value = {{"target", binding.target ? Json(binding.target->Path()) : Json(nullptr)},
                  {"operation", binding.operation}};
    // KeepValue turns a null into no value, so a binding read with "argument": null is written
    // back without the key.
    if (const Json* argument = ValueOf(binding.argument)) value["argument"] = *argument;
    return value;
}

}  // namespace engine
