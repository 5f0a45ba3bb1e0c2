#pragma once
// Builds object trees from a scene or template file in two passes: first every
// object and component (defaults only, templates copied in), then every field,
// so that references may point anywhere in the file, forwards included.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/data/content.hpp"

namespace engine {

class TreeBuilder {
  public:
    TreeBuilder(ContentLibrary& content, const JsonDocument& document, Problems& problems);

    // The objects listed under "/objects" become the scene's roots.
    void BuildScene(Scene& scene);
    // The object under "/root" becomes the template's root.
    void BuildTemplate(ObjectTemplate& target);
    // Where each object built from this file was written (template insides map
    // to the instance that brought them).
    const std::unordered_map<const Object*, std::string>& ObjectPointers() const {
        return pointers_;
    }

  private:
    struct PendingFields {
        Component* component;
        const TypeInfo* type;
        const Json* node;  // the component entry, or the field set of an override
        std::string pointer;
        bool component_entry;  // "type" and "enabled" are not fields
    };

    Object* BuildObject(const Json& node, const std::string& pointer, Object* parent);
    Object* BuildInstance(const Json& node, const std::string& pointer, Object* parent);
    Object* NewObject(std::string name, Object* parent);
    Object* Place(std::unique_ptr<Object> tree, Object* parent);
    void ReadObjectProperties(Object& object, const Json& node, const std::string& pointer,
                              bool instance);
    void AddComponents(Object& object, const Json& list, const std::string& pointer);
    void AddChildren(Object& object, const Json& list, const std::string& pointer);
    void ApplySets(Object& instance, const Json& sets, const std::string& pointer);
    void ReadFields(const PendingFields& pending);
    bool CountObjects(std::size_t count, const std::string& pointer);
    ReadContext Context(const std::string& pointer, Object* holder) const;
    bool CheckKeys(const Json& node, const std::string& pointer,
                   const std::vector<std::string>& allowed);

    ContentLibrary& content_;
    const JsonDocument& document_;
    Problems& problems_;
    Scene* scene_ = nullptr;
    ObjectTemplate* template_ = nullptr;
    std::vector<PendingFields> pending_;
    std::unordered_map<const Object*, std::string> pointers_;
    std::size_t object_count_ = 0;
    bool over_limit_ = false;
};

}  // namespace engine
