#pragma once
// An object template: an object tree held outside any scene, of which copies are
// made at run time (projectiles, effects, enemies). No hook ever runs on the
// template's own objects.

#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class World;

class ObjectTemplate {
  public:
    ObjectTemplate(World& world, std::string name);
    ~ObjectTemplate();
    ObjectTemplate(const ObjectTemplate&) = delete;
    ObjectTemplate& operator=(const ObjectTemplate&) = delete;

    const std::string& Name() const { return name_; }
    // Where the template came from (a file relative to the content folder), if anywhere.
    const std::string& Source() const { return source_; }
    void SetSource(std::string source) { source_ = std::move(source); }

    Object& Root() const { return *root_; }
    // Makes a detached tree (World::CloneDetached) the template's root; the old
    // root and its objects go.
    void ReplaceRoot(std::unique_ptr<Object> root);
    Object* CreateObject(std::string name, Object* parent);

  private:
    std::string name_;
    std::string source_;
    std::unique_ptr<Object> root_;
};

// How components hold a template they make copies of; shared with the content cache.
using TemplateRef = std::shared_ptr<const ObjectTemplate>;

}  // namespace engine
