#pragma once
// Checks a whole content folder the way the game would load it: the project
// file, every scene of the build list, every template and every data asset.

#include <filesystem>

#include "engine/data/problem.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

struct ValidationReport {
    Problems problems;
    int scenes = 0;
    int templates = 0;
    int assets = 0;
};

ValidationReport ValidateContent(const std::filesystem::path& content_folder,
                                 const TypeRegistry& registry = TypeRegistry::Global());

}  // namespace engine
