#pragma once
// A scene: an ordered list of root objects. The world holds the active scene,
// a persistent scene for objects that survive scene loads, and, while a load is
// in progress, the scene being built (not yet live: no hooks run on it).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class World;

class Scene {
  public:
    Scene(World& world, std::string name, std::string path, int build_index);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    int BuildIndex() const { return build_index_; }  // -1 when not in the build list
    bool IsLive() const { return live_; }
    World& GetWorld() const { return *world_; }

    Object* CreateObject(std::string name, Object* parent = nullptr);
    std::size_t RootCount() const { return roots_.size(); }
    Object* Root(std::size_t index) const { return roots_[index].get(); }
    std::vector<Object*> Roots() const;
    // "/Route/Waypoint 3" or "Route/Waypoint 3": the first match by names from the roots.
    Object* Find(std::string_view path) const;
    std::size_t ObjectCount() const;

    // Calls `visit` on every object in scene order (roots in order, depth first).
    template <class F>
    void VisitObjects(F&& visit) const;

  private:
    friend class World;
    friend class Object;

    World* world_;
    std::string name_;
    std::string path_;
    int build_index_;
    bool live_ = false;
    std::vector<std::unique_ptr<Object>> roots_;
};

}  // namespace engine

#include "engine/core/object.hpp"

namespace engine {

template <class F>
void Scene::VisitObjects(F&& visit) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
        roots_[i]->VisitTree(visit);
}

}  // namespace engine
