#include "engine/data/validate.hpp"

#include <algorithm>

#include "engine/data/content.hpp"

namespace engine {
namespace {

// Files below `folder` with a .json name, in a stable order, each named by the
// path it has in the folder: a symbolic link by its own name, so that the game's
// rule for links decides about it when it is loaded, exactly as in a game run.
// Links to folders are not followed (a cycle would never end), but one that
// leads outside the content folder is reported, as the game would refuse what
// lies behind it.
std::vector<std::string> JsonFilesUnder(const ContentLibrary& content, const std::string& folder,
                                        Problems& problems) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    const fs::path& root = content.Root();
    if (!fs::is_directory(root / folder, error)) return files;
    for (auto it = fs::recursive_directory_iterator(root / folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::string relative = it->path().lexically_relative(root).generic_string();
        std::error_code kind_error;
        if (it->is_symlink(kind_error) && it->is_directory(kind_error)) {
            std::string problem = content.LinkProblem(relative);
            if (!problem.empty()) problems.Error(content.DisplayName(relative), "", problem);
        } else if (it->is_regular_file(kind_error) && it->path().extension() == ".json") {
            files.push_back(relative);
        }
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
    for (const std::string& file : JsonFilesUnder(content, "scenes", report.problems))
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
        for (const std::string& file : JsonFilesUnder(content, folder, report.problems)) {
            content.LoadTemplate(file, report.problems);
            ++report.templates;
        }
    }
    for (const TypeInfo* type : registry.AssetTypes()) {
        for (const std::string& file : JsonFilesUnder(content, type->folder, report.problems)) {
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
