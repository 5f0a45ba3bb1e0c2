#pragma once
// Checks of built scenes that the loader leaves undefined (a route without
// waypoints, a level without its managers), registered by the game's folders
// and run by content validation. They report warnings through `Warn`.

#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

class Object;
class Problems;
class Scene;

struct SceneCheckContext {
    const Scene& scene;
    const std::string& file;
    Problems& problems;
    const std::unordered_map<const Object*, std::string>& pointers;  // object -> JSON pointer

    void Warn(const Object& object, std::string message) const;
    void Warn(std::string message) const;
};
using SceneCheck = std::function<void(const SceneCheckContext&)>;

class SceneChecks {
  public:
    static void Add(std::string name, SceneCheck check);
    static void Remove(const std::string& name);
    static void RunAll(const SceneCheckContext& context);
};

}  // namespace engine
