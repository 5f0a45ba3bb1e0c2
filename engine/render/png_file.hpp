#pragma once
// Screenshots as PNG files.

#include <filesystem>
#include <string>

#include "engine/render/renderer.hpp"

namespace engine {

// Writes `image` top row first, as viewers expect. False with `error` set
// (naming the file) when it cannot be written.
bool WritePng(const std::filesystem::path& file, const Image& image, std::string& error);

}  // namespace engine
