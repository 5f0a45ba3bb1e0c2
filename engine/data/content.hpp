#pragma once
// The content folder: the project file, scenes, object templates and data
// assets. Templates and assets are loaded once and shared, so two references to
// the same file hold the same object (identity comparisons work).
//
// Every path in data is relative to the content folder and must stay inside it.

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object_template.hpp"
#include "engine/core/world.hpp"
#include "engine/data/json_document.hpp"
#include "engine/data/problem.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

class Problems;

// Checks of built scenes that the loader leaves undefined (a route without
// waypoints, a level without its managers), registered by the game's folders
// and run by content validation. They report warnings through `Warn`.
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

struct ProjectInfo {
    std::string version;
    std::vector<std::string> scenes;       // the build list; index 0 is the boot scene
    std::array<std::string, 32> layers{};  // "" where unnamed
    uint32_t trigger_layers = 0;           // bit i: triggers on layer i pair with triggers
    std::vector<std::string> tags;         // besides "Untagged"
    Json settings = Json::object();        // service addresses and keys

    int LayerIndex(std::string_view name) const;  // -1 when unknown
    bool HasTag(std::string_view tag) const;
    std::string Setting(std::string_view key, std::string_view fallback = "") const;
};

// What one content file may hold: past these a file is rejected, never half-built.
struct ContentLimits {
    JsonLimits json;
    std::size_t max_objects_per_file = 50000;  // including everything its templates bring
    int max_template_nesting = 16;
};

class ContentLibrary {
  public:
    ContentLibrary(World& world, std::filesystem::path root,
                   const TypeRegistry& registry = TypeRegistry::Global(),
                   ContentLimits limits = {});
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    World& GetWorld() const { return world_; }
    const TypeRegistry& Registry() const { return registry_; }
    const ContentLimits& Limits() const { return limits_; }

    // Reads project.json. Without it (tests, tools) any tag and only numbered layers are accepted.
    bool LoadProject(Problems& problems);
    const ProjectInfo* Project() const { return project_ ? &*project_ : nullptr; }
    void SetProject(ProjectInfo project) { project_ = std::move(project); }

    // "content/scenes/a.json" for "scenes/a.json": the name problems are reported under.
    std::string DisplayName(const std::string& relative) const;
    // The relative path in canonical form, or nullopt when it is absolute or leaves
    // the content folder.
    static std::optional<std::string> Normalise(const std::string& relative);

    TemplateRef LoadTemplate(const std::string& relative, Problems& problems);
    std::shared_ptr<const void> LoadAsset(std::type_index type, const std::string& relative,
                                          Problems& problems);
    template <class T>
    std::shared_ptr<const T> LoadAsset(const std::string& relative, Problems& problems) {
        return std::static_pointer_cast<const T>(
            LoadAsset(std::type_index(typeid(T)), relative, problems));
    }

    // Fills a scene that is not live yet. False when the file has errors: the scene
    // must then be discarded (World does so for SceneSource builds).
    bool BuildScene(Scene& scene, const std::string& relative, Problems& problems,
                    bool run_checks = false);
    // The same from text already in memory (tools, fuzzing); `file` names it in problems.
    bool BuildSceneFromText(Scene& scene, const std::string& file, std::string text,
                            Problems& problems, bool run_checks = false);
    SceneSource Source(const std::string& relative);
    // The project's build list as scene sources (empty without a project).
    std::vector<SceneSource> BuildList();
    // The build index of a scene file, or -1 when it is not in the build list.
    int BuildIndexOf(const std::string& relative) const;

  private:
    friend class TreeBuilder;
    std::filesystem::path PathOf(const std::string& normalised) const { return root_ / normalised; }
    bool BuildSceneDocument(Scene& scene, std::optional<JsonDocument> document, Problems& problems,
                            bool run_checks);

    World& world_;
    std::filesystem::path root_;
    const TypeRegistry& registry_;
    ContentLimits limits_;
    std::optional<ProjectInfo> project_;
    std::unordered_map<std::string, TemplateRef> templates_;  // nullptr: failed to load
    struct CachedAsset {
        std::type_index type{typeid(void)};
        std::shared_ptr<const void> asset;  // nullptr: failed to load
    };
    std::unordered_map<std::string, CachedAsset> assets_;
    std::shared_ptr<const void> ReadAssetFile(const TypeInfo* info, const std::string& path,
                                              const std::string& file, Problems& problems);

    std::vector<std::string> template_stack_;  // templates being loaded, to catch cycles
    std::vector<std::string> asset_stack_;     // assets being loaded, likewise
};

}  // namespace engine
