#pragma once
// Where a value being read from a content file stands: the file, its JSON
// pointer, the object holding the field (for relative paths), what absolute
// paths start from, and the content library that supplies templates and assets.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/data/json_document.hpp"
#include "engine/data/problem.hpp"

namespace engine {

class ContentLibrary;
class Object;
class ObjectTemplate;
class Scene;
class TypeRegistry;

struct ReadContext {
    Problems* problems = nullptr;
    const TypeRegistry* registry = nullptr;
    ContentLibrary* content = nullptr;
    std::string file;
    std::string pointer;
    Object* holder = nullptr;         // the object whose field is read
    Scene* scene = nullptr;           // absolute paths start at this scene's roots...
    Object* template_root = nullptr;  // ...or at this template root

    ReadContext At(const std::string& key) const;
    ReadContext At(std::size_t index) const;
    void Error(std::string message) const;
    void Warning(std::string message) const;

    // "/A/B" from the scene roots (or the template root, which "/" itself names),
    // "./B" or "../C" from the holder. Reports and returns nullptr when nothing is there.
    Object* ResolveObject(std::string_view path) const;
    std::shared_ptr<const ObjectTemplate> LoadTemplate(const std::string& path) const;
    std::shared_ptr<const void> LoadAsset(std::type_index type, const std::string& path) const;
};

// Reports every key of `object` that is not in `known` ("a track has no \"pth\"
// (did you mean \"path\"?)"); true when there is none.
bool CheckKnownKeys(const Json& object, const std::vector<std::string>& known,
                    const std::string& what, const ReadContext& context);

// False after reporting "<owner> has at most <limit> <items>, found <count>"
// ("a clip has at most 256 tracks, found 300") when `count` is past `limit`.
bool WithinCount(std::size_t count, std::size_t limit, const std::string& owner,
                 const std::string& items, const ReadContext& context);

// A short description of a JSON value for "expected ..., found ..." messages.
std::string Describe(const Json& value);

}  // namespace engine
