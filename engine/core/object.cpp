/*
 * Maintains the tree of objects: who owns whom, which scene each belongs to and whether it is
 * active. Each object is held by a unique_ptr in its parent's child list or its scene's root list,
 * and every move goes through Detach and then AttachTo. Values that depend on ancestors, namely
 * the scene pointer and the active-in-hierarchy flag, are cached per object and pushed down the
 * subtree after a change. The world is told of activity changes and new components, and its
 * counters record tag and hierarchy changes.
 */
#include "engine/core/object.hpp"

#include <algorithm>

#include "engine/core/scene.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

Object::Object(World& world, std::string name)
    : transform(*this), world_(&world), name_(std::move(name)) {
    handle_ = HandleTable::Acquire(this);
}

Object::~Object() {
    // Components first: they may still look at their object while going.
    components_.clear();
    children_.clear();
    // Released last, so references to this object still resolve while its components and children
    // are being destroyed.
    HandleTable::Release(handle_);
}

bool Object::IsLive() const {
    return scene_ && scene_->live_;
}

void Object::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Warning("layer " + std::to_string(layer) + " of \"" + name_ +
                     "\" is outside 0..31; the layer was not changed");
        return;
    }
    layer_ = layer;
}

void Object::SetTag(std::string tag) {
    if (tag_ == tag) return;
    tag_ = std::move(tag);
    ++world_->tag_changes_;
}

void Object::SetActive(bool active) {
    if (active_self_ == active) return;
    // Read before the refresh so the world can compare old and new. Under an inactive parent the
    // own flag may change while this state stays false.
    bool was_active = active_in_hierarchy_;
    active_self_ = active;
    RefreshActiveInHierarchy();
    world_->ActiveChanged(*this, was_active);
}

// Works from the top down: each child reads its parent's cached flag, which must already be up to
// date.
void Object::RefreshActiveInHierarchy() {
    active_in_hierarchy_ = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
    for (auto& child : children_)
        child->RefreshActiveInHierarchy();
}

Object* Object::Root() {
    Object* object = this;
    while (object->parent_)
        object = object->parent_;
    return object;
}

Object* Object::Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

std::vector<Object*> Object::Children() const {
    std::vector<Object*> children;
    children.reserve(children_.size());
    for (const auto& child : children_)
        children.push_back(child.get());
    return children;
}

// Needs a parent or a scene. A template root has neither, so callers must rule it out first.
std::vector<std::unique_ptr<Object>>& Object::Siblings() {
    return parent_ ? parent_->children_ : scene_->roots_;
}

// Call while parent_ still names the old parent, since that selects the list to search. The
// returned pointer is the sole owner: dropping it destroys the object and its subtree.
std::unique_ptr<Object> Object::Detach() {
    auto& siblings = Siblings();
    auto found = std::find_if(siblings.begin(), siblings.end(),
                              [this](const auto& sibling) { return sibling.get() == this; });
    std::unique_ptr<Object> self = std::move(*found);
    siblings.erase(found);
    return self;
}

void Object::AttachTo(Object* parent, std::unique_ptr<Object> self, int index) {
    // Set before Siblings() is called, which uses it to pick the destination list.
    parent_ = parent;
    ++world_->hierarchy_changes_;
    auto& siblings = Siblings();
    if (index < 0 || index >= static_cast<int>(siblings.size())) {
        siblings.push_back(std::move(self));
    } else {
        siblings.insert(siblings.begin() + index, std::move(self));
    }
}

bool Object::IsChildOf(const Object& ancestor) const {
    for (const Object* object = this; object; object = object->parent_)
        if (object == &ancestor) return true;
    return false;
}

void Object::SetParent(Object* parent, bool keep_world) {
    if (parent == parent_) return;
    // IsChildOf is also true for the object itself, so this refuses self-parenting as well as
    // longer cycles, which would leave the subtree owning itself.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("\"" + name_ + "\" cannot become a child of its own descendant \"" +
                   parent->name_ + "\"");
        return;
    }
    if (!parent_ && !scene_) {
        Log::Error("the root of a template cannot be re-parented; copy the template instead");
        return;
    }
    Scene* scene = parent ? parent->scene_ : scene_;
    if (!scene && !parent) {
        Log::Error("\"" + name_ + "\" belongs to a template and cannot become a scene root");
        return;
    }
    // World placement depends on the current ancestors, so it has to be read before the move.
    Vec3 position = transform.Position();
    Quat rotation = transform.Rotation();
    Vec3 scale = transform.LossyScale();
    bool was_active = active_in_hierarchy_;

    // Detach runs while the arguments are evaluated, before AttachTo overwrites parent_, so it
    // still searches the old list.
    AttachTo(parent, Detach(), -1);
    if (scene != scene_) SetSceneRecursive(scene);
    transform.dirty_ = false;  // force MarkDirty to walk the subtree
    transform.MarkDirty();
    if (keep_world) {
        // World scale is turned back into local scale per axis: 6 under a parent of 2 becomes 3.
        // On an axis where the parent is 0, the world value is used as it is, avoiding a division
        // by zero.
        Vec3 parent_scale = parent ? parent->transform.LossyScale() : Vec3(1.0f);
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        transform.SetLocalScale({parent_scale.x != 0 ? scale.x / parent_scale.x : scale.x,
                                 parent_scale.y != 0 ? scale.y / parent_scale.y : scale.y,
                                 parent_scale.z != 0 ? scale.z / parent_scale.z : scale.z});
    }
    RefreshActiveInHierarchy();
    world_->ActiveChanged(*this, was_active);
}

int Object::SiblingIndex() const {
    if (!parent_ && !scene_) return 0;
    auto& siblings = const_cast<Object*>(this)->Siblings();
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Object::SetSiblingIndex(int index) {
    if (!parent_ && !scene_) return;
    // The index applies to the list without this object: moving A to 1 in A, B, C first leaves B,
    // C and then gives B, A, C. A negative or too large index appends.
    AttachTo(parent_, Detach(), index);
}

// Consumes one name per turn: "Arm/Hand" looks for Arm, then for Hand below it. Empty parts and
// "." stay put, ".." climbs and yields nullptr above the root, and an empty path returns this
// object. Among children of equal name the first wins.
Object* Object::FindChild(std::string_view path) const {
    const Object* object = this;
    while (object && !path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            object = object->parent_;
            continue;
        }
        const Object* next = nullptr;
        for (const auto& child : object->children_) {
            if (child->name_ == name) {
                next = child.get();
                break;
            }
        }
        object = next;
    }
    return const_cast<Object*>(object);
}

std::string Object::Path() const {
    std::string path;
    // Walks from leaf to root, so each name goes in at the front: "/Hand" becomes "/Arm/Hand".
    for (const Object* object = this; object; object = object->parent_)
        path.insert(0, "/" + object->name_);
    return path;
}

Component* Object::AddComponent(std::unique_ptr<Component> component, const ComponentType& type) {
    Component* added = component.get();
    added->object_ = this;
    // Only the address is stored, so the type description must outlive the component.
    added->type_ = &type;
    added->order_ = type.execution_order;
    added->handle_ = HandleTable::Acquire(added);
    components_.push_back(std::move(component));
    // Comes last, so the world sees a component that already has its object, type, order and
    // handle and is in the list.
    world_->Attached(*added);
    return added;
}

// The whole subtree must change together, because each object answers GetScene and IsLive from its
// own pointer.
void Object::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_)
        child->SetSceneRecursive(scene);
}

}  // namespace engine
