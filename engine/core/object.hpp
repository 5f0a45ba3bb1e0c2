#pragma once
// Scene objects: a name, a tag, a layer, an own active flag, a transform, an
// ordered list of children and a list of components.
//
// An object is active in the hierarchy when it and all its ancestors are active.
// Objects are owned by their parent (or their scene, or their template when they
// are roots), so destroying one destroys its subtree. Objects are made through a
// World, a Scene or an ObjectTemplate, never directly.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Scene;
class World;

inline constexpr int kLayerCount = 32;
inline constexpr const char* kUntagged = "Untagged";

class Object {
  public:
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Transform transform;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    // Counted by the world (World::TagChanges): lookups by tag cached elsewhere
    // notice that they may be stale.
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31

    bool ActiveSelf() const { return active_self_; }
    bool ActiveInHierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool active);

    Handle GetHandle() const { return handle_; }
    World& GetWorld() const { return *world_; }
    // nullptr while the object belongs to a template.
    Scene* GetScene() const { return scene_; }
    bool IsDestroyRequested() const { return destroy_requested_; }
    // Part of a loaded scene (not a template, not a scene still being built).
    bool IsLive() const;

    // Hierarchy ---------------------------------------------------------------
    Object* Parent() const { return parent_; }
    Object* Root();
    std::size_t ChildCount() const { return children_.size(); }
    Object* Child(std::size_t index) const;
    std::vector<Object*> Children() const;
    // Keeps the world placement unless `keep_world` is false (then the local one).
    // nullptr makes the object a root of its scene. Refuses to make a cycle.
    void SetParent(Object* parent, bool keep_world = true);
    bool IsChildOf(const Object& ancestor) const;  // true for itself too
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    // A direct child by name, or a descendant by a path of names "Arm/Hand".
    Object* FindChild(std::string_view name_or_path) const;
    // The path from the scene root: "/Route/Waypoint 3".
    std::string Path() const;

    // Components --------------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Adds a component made elsewhere (the data loader, template copies).
    Component* AddComponent(std::unique_ptr<Component> component, const ComponentType& type);
    std::span<const std::unique_ptr<Component>> Components() const { return components_; }

    // The first component that is a T (searched with dynamic_cast, so interfaces
    // and base classes match). Components whose destruction is pending still count.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Appends this object's T components to `found`: the lookups over many
    // objects gather into one array instead of one per object.
    template <class T>
    void AppendComponents(std::vector<T*>& found) const;
    // This object first, then descendants depth first in child order. Inactive
    // objects are skipped unless `include_inactive`.
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const;
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInParent() const;

    // Calls `visit` on this object and its descendants, depth first in child order;
    // returning false from `visit` skips that object's subtree.
    template <class F>
    void VisitTree(F&& visit);

  private:
    friend class World;
    friend class Scene;
    friend class ObjectTemplate;
    friend class Transform;  // Transform::Prefetch

    Object(World& world, std::string name);
    void SetSceneRecursive(Scene* scene);
    void RefreshActiveInHierarchy();
    std::vector<std::unique_ptr<Object>>& Siblings();
    std::unique_ptr<Object> Detach();
    void AttachTo(Object* parent, std::unique_ptr<Object> self, int index);

    World* world_;
    Scene* scene_ = nullptr;
    Object* parent_ = nullptr;
    Handle handle_;
    std::string name_;
    std::string tag_ = kUntagged;
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroy_requested_ = false;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
    const ComponentType& type = ComponentTypes::Get<T>();
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T*>(AddComponent(std::move(component), type));
}

template <class T>
T* Object::GetComponent() const {
    for (const auto& component : components_)
        if (auto* match = dynamic_cast<T*>(component.get())) return match;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> found;
    AppendComponents(found);
    return found;
}

template <class T>
void Object::AppendComponents(std::vector<T*>& found) const {
    for (const auto& component : components_)
        if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
}

template <class F>
void Object::VisitTree(F&& visit) {
    if (!visit(*this)) return;
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->VisitTree(visit);
}

template <class T>
T* Object::GetComponentInChildren(bool include_inactive) const {
    T* found = nullptr;
    const_cast<Object*>(this)->VisitTree([&](Object& object) {
        if (found || (!include_inactive && !object.ActiveInHierarchy())) return false;
        found = object.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool include_inactive) const {
    std::vector<T*> found;
    const_cast<Object*>(this)->VisitTree([&](Object& object) {
        if (!include_inactive && !object.ActiveInHierarchy()) return false;
        object.AppendComponents(found);
        return true;
    });
    return found;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* object = this; object; object = object->parent_)
        if (T* match = object->GetComponent<T>()) return match;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInParent() const {
    std::vector<T*> found;
    for (const Object* object = this; object; object = object->parent_)
        object->AppendComponents(found);
    return found;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace engine
