#pragma once
// Each component and data-asset type describes itself once, next to its class:
//
//   void RegisterFlowTypes(engine::TypeRegistry& registry) {
//       registry.Component<LevelManager>()
//           .ExecutionOrder(FrameOrder::LevelManager)
//           .Operation("LoadNextLevel", &LevelManager::LoadNextLevel)
//           .Operation("ReloadLevel", &LevelManager::ReloadLevel);
//       registry.Component<GameOverSlowMoScript>()
//           .Field("SlowMotionScale", &GameOverSlowMoScript::SlowMotionScale)
//           .Operation("TurnOnSlowMotion", &GameOverSlowMoScript::TurnOnSlowMotion);
//   }
//
// The name in data is the class name. Defaults are the class's own member
// initialisers: a file states only what differs. Registration is explicit, one
// function per folder, called from one place at start-up (app/register_types.cpp);
// the game's execution orders come from one table (game/flow/execution_order.hpp).

#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/component_type.hpp"
#include "engine/data/field_codec.hpp"
#include "engine/data/type_info.hpp"

namespace engine {

template <class T>
class TypeBuilder;

// What a field may hold beyond what its type can: a number within [min, max],
// a text or a list of at most `max_size` bytes or items. Every count or size
// that drives an allocation or a loop gets one, checked at load with the
// field's location, so that no file can make the game allocate or loop without
// end. Lists and texts are measured before their items are read.
struct FieldLimit {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    std::size_t max_size = std::numeric_limits<std::size_t>::max();
};
inline FieldLimit Within(double min, double max) {
    return {min, max};
}
inline FieldLimit AtMost(std::size_t max_size) {
    FieldLimit limit;
    limit.max_size = max_size;
    return limit;
}

namespace registry_detail {

std::string FormatLimit(double bound);

// False after reporting when a number read from `json` lies outside `limit`.
template <class M>
bool WithinLimit(const Json& json, M value, const FieldLimit& limit, const ReadContext& context) {
    if (value >= limit.min && value <= limit.max) return true;
    context.Error(std::string("expected ") +
                  (std::is_integral_v<M> ? "a whole number" : "a number") + " from " +
                  FormatLimit(limit.min) + " to " + FormatLimit(limit.max) + ", found " +
                  json.dump());
    return false;
}

// False after reporting when a list or text in `json` is longer than `limit` allows.
bool WithinSize(const Json& json, const FieldLimit& limit, const ReadContext& context);

}  // namespace registry_detail

class TypeRegistry {
  public:
    static TypeRegistry& Global();

    template <class T>
    TypeBuilder<T> Component(std::string name = "");
    // A data asset: a typed record, one per file under content/<folder>/.
    template <class T>
    TypeBuilder<T> Asset(std::string name, std::string folder);
    template <class E>
    void Enum(std::string name, std::vector<std::pair<std::string, E>> values);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const TypeInfo* Find(const engine::Component& component) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    std::vector<std::string> ComponentNames() const;
    std::vector<const TypeInfo*> AssetTypes() const;

    // Test-only types go away after their test.
    void Remove(std::type_index type);
    template <class T>
    void Remove() {
        Remove(std::type_index(typeid(T)));
    }

  private:
    template <class T>
    friend class TypeBuilder;
    TypeInfo& Insert(TypeInfo info);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
};

template <class T>
class TypeBuilder {
  public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member) {
        FieldInfo field;
        field.name = std::move(name);
        field.expected = FieldCodec<M>::Expected();
        field.read = [member](void* instance, const Json& value, const ReadContext& context) {
            M parsed = static_cast<T*>(instance)->*member;
            if (!FieldCodec<M>::Read(value, parsed, context)) return false;
            static_cast<T*>(instance)->*member = std::move(parsed);
            return true;
        };
        field.write = [member](const void* instance) {
            return FieldCodec<M>::Write(static_cast<const T*>(instance)->*member);
        };
        info_.fields.push_back(std::move(field));
        return *this;
    }

    // A field whose values are bounded: see FieldLimit.
    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member,
                                                        FieldLimit limit) {
        constexpr bool number = std::is_arithmetic_v<M>;
        assert((number || (std::isinf(limit.min) && std::isinf(limit.max))) &&
               "Within() bounds number fields; bound lists and texts with AtMost()");
        assert((!number || limit.max_size == std::numeric_limits<std::size_t>::max()) &&
               "AtMost() bounds lists and texts; bound number fields with Within()");
        Field(std::move(name), member);
        FieldInfo& field = info_.fields.back();
        field.read = [member, limit](void* instance, const Json& value,
                                     const ReadContext& context) {
            if (!registry_detail::WithinSize(value, limit, context)) return false;
            M parsed = static_cast<T*>(instance)->*member;
            if (!FieldCodec<M>::Read(value, parsed, context)) return false;
            if constexpr (number)
                if (!registry_detail::WithinLimit(value, parsed, limit, context)) return false;
            static_cast<T*>(instance)->*member = std::move(parsed);
            return true;
        };
        return *this;
    }

    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Operation(std::string name, void (C::*method)()) {
        OperationInfo operation;
        operation.name = std::move(name);
        operation.bind = [method, op = operation.name](
                             const Json* argument,
                             const ReadContext& context) -> std::function<void(void*)> {
            if (argument && !argument->is_null()) {
                context.Error("\"" + op + "\" takes no argument");
                return {};
            }
            return [method](void* instance) { (static_cast<T*>(instance)->*method)(); };
        };
        info_.operations.push_back(std::move(operation));
        return *this;
    }

    template <class C, class A>
    requires std::is_base_of_v<C, T> TypeBuilder& Operation(std::string name,
                                                            void (C::*method)(A)) {
        using Value = std::remove_cvref_t<A>;
        OperationInfo operation;
        operation.name = std::move(name);
        operation.has_argument = true;
        operation.argument_expected = FieldCodec<Value>::Expected();
        operation.bind = [method, op = operation.name](
                             const Json* argument,
                             const ReadContext& context) -> std::function<void(void*)> {
            if (!argument) {
                context.Error("\"" + op + "\" needs an argument: " + FieldCodec<Value>::Expected());
                return {};
            }
            Value value{};
            if (!FieldCodec<Value>::Read(*argument, value, context)) return {};
            return [method, value](void* instance) { (static_cast<T*>(instance)->*method)(value); };
        };
        info_.operations.push_back(std::move(operation));
        return *this;
    }

    // Assets only: how a file's JSON object becomes one instance, for records with
    // structure of their own. `read(T&, const Json& root, const ReadContext&)`.
    template <class F>
    TypeBuilder& ReadJson(F read) {
        info_.read_json = [read](void* instance, const Json& root, const ReadContext& context) {
            return read(*static_cast<T*>(instance), root, context);
        };
        return *this;
    }

    // Assets only: files with `extension` (".wav") are loaded by
    // `load(path, file, problems) -> std::shared_ptr<T>` (nullptr on failure).
    template <class F>
    TypeBuilder& LoadFile(std::string extension, F load) {
        info_.load_file[std::move(extension)] =
            [load](const std::filesystem::path& path, const std::string& file,
                   Problems& problems) -> std::shared_ptr<void> {
            return std::static_pointer_cast<void>(load(path, file, problems));
        };
        return *this;
    }

    // Assets only: `check(const T&, const ReadContext&)` runs on every record
    // that was read without errors, on each load path; see TypeInfo::check.
    template <class F>
    TypeBuilder& Check(F check) {
        info_.check = [check](const void* instance, const ReadContext& context) {
            check(*static_cast<const T*>(instance), context);
        };
        return *this;
    }

    // Lower runs earlier (created, scene start, every frame, after frame).
    TypeBuilder& ExecutionOrder(int order) {
        if (info_.component) info_.component->execution_order = order;
        return *this;
    }

  private:
    TypeRegistry& registry_;
    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::Component(std::string name) {
    static_assert(std::is_base_of_v<engine::Component, T>,
                  "components derive from engine::Component");
    static_assert(std::is_default_constructible_v<T>,
                  "components loaded from data need a default constructor");
    ComponentType& core = ComponentTypes::Get<T>();
    if (!name.empty() && name != core.name) ComponentTypes::SetName(core, name);
    TypeInfo info;
    info.name = core.name;
    info.type = std::type_index(typeid(T));
    info.kind = TypeKind::Component;
    info.component = &core;
    info.instance = [](engine::Component& component) -> void* {
        return static_cast<T*>(&component);
    };
    return TypeBuilder<T>(*this, Insert(std::move(info)));
}

template <class T>
TypeBuilder<T> TypeRegistry::Asset(std::string name, std::string folder) {
    static_assert(std::is_default_constructible_v<T>, "assets need a default constructor");
    TypeInfo info;
    info.name = std::move(name);
    info.type = std::type_index(typeid(T));
    info.kind = TypeKind::Asset;
    info.folder = std::move(folder);
    info.make = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    return TypeBuilder<T>(*this, Insert(std::move(info)));
}

template <class E>
void TypeRegistry::Enum(std::string name, std::vector<std::pair<std::string, E>> values) {
    auto info = std::make_unique<EnumInfo>();
    info->name = std::move(name);
    for (auto& [label, value] : values)
        info->values.emplace_back(label, static_cast<int64_t>(value));
    enums_[std::type_index(typeid(E))] = std::move(info);
}

// The defaults of a registered type: its fields as a default-built instance has them.
Json DefaultsOf(const TypeInfo& info);

}  // namespace engine
