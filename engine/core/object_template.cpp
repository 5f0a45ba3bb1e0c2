/*
 * Builds and replaces the object tree a template owns. Parents own their children, and the raw
 * parent pointers only point back up.
 */
#include "engine/core/object_template.hpp"

#include "engine/core/world.hpp"

namespace engine {

ObjectTemplate::ObjectTemplate(World& world, std::string name)
    : name_(name), root_(new Object(world, std::move(name))) {}

ObjectTemplate::~ObjectTemplate() = default;

void ObjectTemplate::ReplaceRoot(std::unique_ptr<Object> root) {
    // The new root must have no parent or scene before its active state is worked out again.
    root->parent_ = nullptr;
    root->SetSceneRecursive(nullptr);
    root_ = std::move(root);
    root_->RefreshActiveInHierarchy();
}

Object* ObjectTemplate::CreateObject(std::string name, Object* parent) {
    std::unique_ptr<Object> object(new Object(root_->GetWorld(), std::move(name)));
    // Taken before the move below empties `object`.
    Object* created = object.get();
    Object* owner = parent ? parent : root_.get();
    created->parent_ = owner;
    owner->children_.push_back(std::move(object));
    created->RefreshActiveInHierarchy();
    return created;
}

}  // namespace engine
