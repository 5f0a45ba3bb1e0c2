/*
 * Creates objects inside a scene and looks them up by path. A new object learns its scene before
 * it is attached, and its active state is refreshed once it has its place. The pointers handed out
 * do not own anything: the objects stay with the tree.
 */
#include "engine/core/scene.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace engine {

Scene::Scene(World& world, std::string name, std::string path, int build_index)
    : world_(&world), name_(std::move(name)), path_(std::move(path)), build_index_(build_index) {}

Scene::~Scene() = default;

Object* Scene::CreateObject(std::string name, Object* parent) {
    std::unique_ptr<Object> object(new Object(*world_, std::move(name)));
    Object* created = object.get();
    created->scene_ = this;
    created->AttachTo(parent, std::move(object), -1);
    created->RefreshActiveInHierarchy();
    return created;
}

std::vector<Object*> Scene::Roots() const {
    std::vector<Object*> roots;
    roots.reserve(roots_.size());
    for (const auto& root : roots_)
        roots.push_back(root.get());
    return roots;
}

Object* Scene::Find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // "Route/Waypoint 3" splits into "Route" and "Waypoint 3"; without a slash the rest is empty
    // and the root itself is the answer.
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& root : roots_) {
        if (root->Name() != first) continue;
        // A root with the right name but no such child does not end the search: a later root may
        // share the name.
        if (Object* found = rest.empty() ? root.get() : root->FindChild(rest)) return found;
    }
    return nullptr;
}

std::size_t Scene::ObjectCount() const {
    std::size_t count = 0;
    VisitObjects([&](Object&) {
        ++count;
        return true;
    });
    return count;
}

}  // namespace engine
