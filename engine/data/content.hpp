#pragma once
// The content folder: the project file, scenes, object templates and data
// assets. Templates and assets are loaded once and shared, so two references to
// the same file hold the same object (identity comparisons work).
//
// Every path in data is relative to the content folder and must stay inside it:
// written without "..", an absolute start or a NUL byte, and, followed through
// any symbolic links on the way, leading to a place inside the content folder
// (itself resolved). One rule for the game and for validation alike; a path
// that breaks it is reported under the path as written (the link, not where it
// leads) and never opened.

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
#include "engine/data/read_context.hpp"
#include "engine/data/scene_checks.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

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

    // "content/scenes/a.json" for "scenes/a.json": the name problems are reported
    // under (bytes that are not printable shown as \xNN).
    std::string DisplayName(const std::string& relative) const;
    // The relative path in canonical form, or nullopt when it is absolute, leaves
    // the content folder or holds a NUL byte; `why` (when given) then says which,
    // as a phrase after "the path" ("holds a NUL byte, ...").
    static std::optional<std::string> Normalise(const std::string& relative,
                                                std::string* why = nullptr);
    // Why the file at a normalised path may not be opened: "" when it may, else
    // that a symbolic link on the way leads outside the content folder.
    std::string LinkProblem(const std::string& normalised) const;

    TemplateRef LoadTemplate(const std::string& relative, Problems& problems);
    std::shared_ptr<const void> LoadAsset(std::type_index type, const std::string& relative,
                                          Problems& problems);
    template <class T>
    std::shared_ptr<const T> LoadAsset(const std::string& relative, Problems& problems) {
        return std::static_pointer_cast<const T>(
            LoadAsset(std::type_index(typeid(T)), relative, problems));
    }

    // A JSON asset record from text already in memory (tools, fuzzing), read as a
    // file of that type would be; `file` names it in problems. Not cached.
    std::shared_ptr<const void> LoadAssetFromText(std::type_index type, const std::string& file,
                                                  std::string text, Problems& problems);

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
    // The file to open for a normalised path, or nullopt after reporting (against
    // `file`) a link that leads outside the content folder.
    std::optional<std::filesystem::path> OpenablePath(const std::string& normalised,
                                                      const std::string& file,
                                                      Problems& problems) const;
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
    ReadContext AssetContext(const std::string& file, Problems& found);
    static void CheckAsset(const TypeInfo& info, const void* made, const ReadContext& context);
    std::shared_ptr<void> ReadAssetDocument(const TypeInfo& info, const JsonDocument& document,
                                            Problems& found);

    std::vector<std::string> template_stack_;  // templates being loaded, to catch cycles
    std::vector<std::string> asset_stack_;     // assets being loaded, likewise
};

}  // namespace engine
