#pragma once
// The descriptions the type registry keeps: fields, operations, enumerations and
// the types themselves. Kept apart from the registry so the field codecs can use them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/data/json_document.hpp"

namespace engine {

class Component;
struct ComponentType;
struct ReadContext;
class TypeRegistry;

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
    std::string NameList() const;  // "\"playing\", \"win\", ..."
};

struct FieldInfo {
    std::string name;
    std::string expected;  // what the JSON must look like, for messages
    // Reads `value` into the field of `instance` (the registered type, as void*).
    // Reports its own problems; on failure leaves the field unchanged.
    std::function<bool(void* instance, const Json& value, const ReadContext& context)> read;
    std::function<Json(const void* instance)> write;
};

struct OperationInfo {
    std::string name;
    bool has_argument = false;
    std::string argument_expected;
    // Turns the argument given in data (nullptr when none) into a ready call, or
    // returns an empty function after reporting why the argument does not fit.
    std::function<std::function<void(void* instance)>(const Json* argument,
                                                      const ReadContext& context)>
        bind;
};

enum class TypeKind { Component, Asset };

struct TypeInfo {
    std::string name;
    std::type_index type{typeid(void)};
    TypeKind kind = TypeKind::Component;
    ComponentType* component = nullptr;           // the core's description, for components
    std::string folder;                           // assets: their files live in content/<folder>/
    std::function<std::shared_ptr<void>()> make;  // assets: a default-built instance
    std::function<void*(Component&)> instance;    // components: the registered type inside
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // Assets whose files are not flat field records (animation clips with key
    // frames, sound recipes): reads the whole JSON object into `instance` instead
    // of field by field ("format" and "type" are checked before). Reports its own
    // problems; false on failure.
    std::function<bool(void* instance, const Json& root, const ReadContext& context)> read_json;
    // Assets stored in other formats (WAV, PNG), by file extension with its dot
    // (".wav"). Returns nullptr after reporting problems against `file`.
    std::unordered_map<std::string, std::function<std::shared_ptr<void>(
                                        const std::filesystem::path& path, const std::string& file,
                                        Problems& problems)>>
        load_file;
    // Assets: a check of a record read without errors, for values that each field
    // accepts alone but that leave the asset useless or odd where it is used.
    // Reports through `context` (the file, its root as the pointer); an error
    // fails the load like any other.
    std::function<void(const void* instance, const ReadContext& context)> check;

    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;
    std::vector<std::string> FieldNames() const;
    std::vector<std::string> OperationNames() const;
};

// nullptr registry means the global one.
const EnumInfo* FindEnumInfo(const TypeRegistry* registry, std::type_index type);
bool ReadEnum(const EnumInfo* info, const Json& value, int64_t& out, const ReadContext& context);
std::string ComponentTypeName(std::type_index type);
std::string AssetTypeName(std::type_index type);
// The content path an asset was loaded from ("" when it was not loaded from a file).
std::string AssetSource(const void* asset);
void NoteAssetSource(const void* asset, std::string path);
void ForgetAssetSource(const void* asset);

}  // namespace engine
