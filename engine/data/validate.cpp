#include "engine/data/validate.hpp"

#include <algorithm>

#include "engine/data/content.hpp"

namespace engine {
namespace {

// Files below `folder` with a .json name, in a stable order.
std::vector<std::string> JsonFilesUnder(const std::filesystem::path& root,
                                        const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    std::filesystem::path base = root / folder;
    if (!std::filesystem::is_directory(base, error)) return files;
    for (auto it = std::filesystem::recursive_directory_iterator(base, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(std::filesystem::relative(it->path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

ValidationReport ValidateContent(const std::filesystem::path& content_folder,
                                 const TypeRegistry& registry) {
    ValidationReport report;
    // A private world: nothing built here is ever live, so no hook runs.
    World world;
    ContentLibrary content(world, content_folder, registry);
    if (!content.LoadProject(report.problems)) return report;

    // The build list first, then scene files not (yet) in it: work in progress too.
    std::vector<std::string> scene_files = content.Project()->scenes;
    for (const std::string& file : JsonFilesUnder(content_folder, "scenes"))
        if (std::find(scene_files.begin(), scene_files.end(), file) == scene_files.end())
            scene_files.push_back(file);
    for (const std::string& scene_file : scene_files) {
        Scene scene(world, scene_file, scene_file, content.BuildIndexOf(scene_file));
        content.BuildScene(scene, scene_file, report.problems, true);
        ++report.scenes;
    }
    // Object templates: models, projectiles, enemies, and the particle effects
    // copied at hits and shots.
    for (const char* folder : {"templates", "effects"}) {
        for (const std::string& file : JsonFilesUnder(content_folder, folder)) {
            content.LoadTemplate(file, report.problems);
            ++report.templates;
        }
    }
    for (const TypeInfo* type : registry.AssetTypes()) {
        for (const std::string& file : JsonFilesUnder(content_folder, type->folder)) {
            content.LoadAsset(type->type, file, report.problems);
            ++report.assets;
        }
    }
    // A file reached twice (a template used by a scene and listed itself) reports once.
    auto& list = report.problems.List();
    std::vector<Problem> unique;
    for (const Problem& problem : list) {
        bool seen = std::any_of(unique.begin(), unique.end(), [&](const Problem& other) {
            return other.Format() == problem.Format();
        });
        if (!seen) unique.push_back(problem);
    }
    list = std::move(unique);
    return report;
}

}  // namespace engine
