/*
 * Holds the descriptions of component and asset types and answers lookups on them by name, by C++
 * type or by live component. A builder gets the stored description back from Insert and goes on
 * filling in its fields and operations, so a type can be found before it is complete. Lookups hand
 * out raw pointers into the registry, valid until that type is removed or registered again. The
 * rest reads enumeration values from JSON, names types for messages, and maps loaded assets to
 * their paths. Only that path map takes a lock, so registration must not overlap with lookups on
 * another thread.
 */
#include "engine/data/type_registry.hpp"

#include <algorithm>
#include <iomanip>
#include <mutex>
#include <sstream>

namespace engine {

namespace registry_detail {

// Ten significant digits keep 1000000 readable, where the stream's default of six would print
// 1e+06. An unbounded side prints as inf.
std::string FormatLimit(double bound) {
    std::ostringstream text;
    text << std::setprecision(10) << bound;
    return text.str();
}

// The limit is inclusive, and texts count bytes, so "é" in UTF-8 counts as 2. A value that is
// neither list nor text has size 0 and passes here; the codec that reads it next judges its type.
bool WithinSize(const Json& json, const FieldLimit& limit, const ReadContext& context) {
    std::size_t size = json.is_array()    ? json.size()
                       : json.is_string() ? json.get_ref<const std::string&>().size()
                                          : 0;
    if (size <= limit.max_size) return true;
    context.Error(std::string(json.is_array() ? "expected a list of at most "
                                              : "expected a text of at most ") +
                  std::to_string(limit.max_size) + (json.is_array() ? " items" : " bytes") +
                  ", found " + std::to_string(size));
    return false;
}

}  // namespace registry_detail

std::string EnumInfo::NameList() const {
    std::string list;
    for (const auto& [label, value] : values) {
        if (!list.empty()) list += ", ";
        list += "\"" + label + "\"";
    }
    return list;
}

// The match is exact, case included. The pointer goes into the fields vector, so adding another
// field to the type may invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& info : fields)
        if (info.name == field) return &info;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
    for (const OperationInfo& info : operations)
        if (info.name == operation) return &info;
    return nullptr;
}

std::vector<std::string> TypeInfo::FieldNames() const {
    std::vector<std::string> names;
    for (const FieldInfo& info : fields)
        names.push_back(info.name);
    return names;
}

std::vector<std::string> TypeInfo::OperationNames() const {
    std::vector<std::string> names;
    for (const OperationInfo& info : operations)
        names.push_back(info.name);
    return names;
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

// Each description lives in its own heap block, so the returned reference stays good while types_
// grows. Types are told apart by C++ type, not by name: if two share a name, the lookup by name
// finds the one inserted first.
TypeInfo& TypeRegistry::Insert(TypeInfo info) {
    // Registering a type again replaces its description (tests re-register).
    Remove(info.type);
    types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
    return *types_.back();
}

void TypeRegistry::Remove(std::type_index type) {
    std::erase_if(types_, [&](const auto& info) { return info->type == type; });
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    for (const auto& info : types_)
        if (info->name == name) return info.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    for (const auto& info : types_)
        if (info->type == type) return info.get();
    return nullptr;
}

// For a polymorphic object typeid gives its actual class. The match is exact, so a class derived
// from a registered one yields nullptr unless it is registered too.
const TypeInfo* TypeRegistry::Find(const engine::Component& component) const {
    return Find(std::type_index(typeid(component)));
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto found = enums_.find(type);
    return found == enums_.end() ? nullptr : found->second.get();
}

std::vector<std::string> TypeRegistry::ComponentNames() const {
    std::vector<std::string> names;
    for (const auto& info : types_)
        if (info->kind == TypeKind::Component) names.push_back(info->name);
    // types_ is in insertion order, and registering again moves a type to the end; sorting makes
    // the result independent of both.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<const TypeInfo*> TypeRegistry::AssetTypes() const {
    std::vector<const TypeInfo*> assets;
    for (const auto& info : types_)
        if (info->kind == TypeKind::Asset) assets.push_back(info.get());
    return assets;
}

const EnumInfo* FindEnumInfo(const TypeRegistry* registry, std::type_index type) {
    return (registry ? *registry : TypeRegistry::Global()).FindEnum(type);
}

// Accepts a label or its number, and writes out only on success. With labels playing=0 and win=1,
// "win" and 1 both give 1, while 2 is an error. Without a description any integer passes, but no
// text does.
bool ReadEnum(const EnumInfo* info, const Json& value, int64_t& out, const ReadContext& context) {
    if (!info) {
        if (value.is_number_integer()) {
            out = value.get<int64_t>();
            return true;
        }
        context.Error("expected a number, found " + Describe(value));
        return false;
    }
    if (value.is_string()) {
        std::string name = value.get<std::string>();
        for (const auto& [label, number] : info->values) {
            if (label == name) {
                out = number;
                return true;
            }
        }
        std::vector<std::string> names;
        for (const auto& entry : info->values)
            names.push_back(entry.first);
        context.Error("\"" + name + "\" is not a " + info->name + "; expected one of " +
                      info->NameList() + DidYouMean(name, names));
        return false;
    }
    if (value.is_number_integer()) {
        int64_t number = value.get<int64_t>();
        for (const auto& entry : info->values) {
            if (entry.second == number) {
                out = number;
                return true;
            }
        }
        context.Error(std::to_string(number) + " is not a value of " + info->name +
                      "; expected one of " + info->NameList());
        return false;
    }
    context.Error("expected one of " + info->NameList() + ", found " + Describe(value));
    return false;
}

// Falls back from the registered name to the core's name and then to a plain word, so a message
// has something to print even for an unregistered type.
std::string ComponentTypeName(std::type_index type) {
    if (const TypeInfo* info = TypeRegistry::Global().Find(type)) return info->name;
    if (const ComponentType* core = ComponentTypes::Find(type)) return core->name;
    return "component";
}

std::string AssetTypeName(std::type_index type) {
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    return info ? info->name : "asset";
}

namespace {

// Keys are bare addresses that do not keep the asset alive. An entry must be forgotten when its
// asset dies, or a later asset at the same address would report the old path.
struct AssetSources {
    std::mutex mutex;
    std::unordered_map<const void*, std::string> paths;
};

AssetSources& Sources() {
    static AssetSources sources;
    return sources;
}

}  // namespace

// Returns a copy made under the lock, so the caller's text survives later changes to the map.
std::string AssetSource(const void* asset) {
    std::lock_guard lock(Sources().mutex);
    auto found = Sources().paths.find(asset);
    return found == Sources().paths.end() ? std::string() : found->second;
}

void NoteAssetSource(const void* asset, std::string path) {
    std::lock_guard lock(Sources().mutex);
    Sources().paths[asset] = std::move(path);
}

void ForgetAssetSource(const void* asset) {
    std::lock_guard lock(Sources().mutex);
    Sources().paths.erase(asset);
}

// Builds a temporary instance and writes out its fields. A component type without a create
// function gives an empty object.
Json DefaultsOf(const TypeInfo& info) {
    Json defaults = Json::object();
    if (info.kind == TypeKind::Asset) {
        std::shared_ptr<void> instance = info.make();
        for (const FieldInfo& field : info.fields)
            defaults[field.name] = field.write(instance.get());
        return defaults;
    }
    if (!info.component || !info.component->create) return defaults;
    std::unique_ptr<engine::Component> component = info.component->create();
    // The field functions cast their void* straight to the registered type, so the base pointer
    // must first be converted by info.instance; the two addresses can differ under multiple
    // inheritance.
    void* instance = info.instance(*component);
    for (const FieldInfo& field : info.fields)
        defaults[field.name] = field.write(instance);
    return defaults;
}

}  // namespace engine
