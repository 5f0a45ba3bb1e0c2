#include "engine/data/operations.hpp"

#include "engine/platform/log.hpp"

namespace engine {

int InvokeOperation(Object& object, std::string_view name, const Json* argument,
                    const TypeRegistry& registry) {
    int called = 0;
    // A call may add or remove components of the object: walk a snapshot of handles.
    std::vector<Ref<Component>> components;
    for (const auto& component : object.Components())
        components.emplace_back(component.get());
    for (const Ref<Component>& ref : components) {
        Component* component = ref.Get();
        if (!component) continue;
        const TypeInfo* type = registry.Find(*component);
        const OperationInfo* operation = type ? type->FindOperation(name) : nullptr;
        if (!operation) continue;
        Problems problems;
        ReadContext context;
        context.problems = &problems;
        context.registry = &registry;
        context.file = "operation " + std::string(name) + " on " + object.Path();
        auto call = operation->bind(argument, context);
        if (!call) {
            for (const std::string& line : problems.Formatted())
                Log::Error(line);
            continue;
        }
        call(type->instance(*component));
        ++called;
    }
    return called;
}

bool HasOperation(const Object& object, std::string_view name, const TypeRegistry& registry) {
    for (const auto& component : object.Components()) {
        const TypeInfo* type = registry.Find(*component);
        if (type && type->FindOperation(name)) return true;
    }
    return false;
}

bool OperationBinding::Invoke() const {
    Object* object = target.Get();
    if (!object) return false;
    InvokeOperation(*object, operation, argument.is_null() ? nullptr : &argument);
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
    if (!target) {
        context.At("target").Error("a binding needs a target object");
        return false;
    }
    std::string name = value["operation"].get<std::string>();
    const TypeRegistry& registry = context.registry ? *context.registry : TypeRegistry::Global();
    const Json* argument = value.contains("argument") ? &value["argument"] : nullptr;
    bool found = false;
    std::vector<std::string> known;
    for (const auto& component : target->Components()) {
        const TypeInfo* type = registry.Find(*component);
        if (!type) continue;
        for (const std::string& op : type->OperationNames())
            known.push_back(op);
        const OperationInfo* operation = type->FindOperation(name);
        if (!operation) continue;
        found = true;
        // Bind once now so a wrong argument is reported with the file.
        if (!operation->bind(argument, context.At(argument ? "argument" : "operation")))
            return false;
    }
    if (!found) {
        context.At("operation")
            .Error("no component of \"" + target->Path() + "\" has an operation \"" + name + "\"" +
                   DidYouMean(name, known));
        return false;
    }
    out.target = target;
    out.operation = name;
    out.argument = argument ? *argument : Json();
    return true;
}

Json FieldCodec<OperationBinding>::Write(const OperationBinding& binding) {
    Json value = {{"target", binding.target ? Json(binding.target->Path()) : Json(nullptr)},
                  {"operation", binding.operation}};
    if (!binding.argument.is_null()) value["argument"] = binding.argument;
    return value;
}

}  // namespace engine
