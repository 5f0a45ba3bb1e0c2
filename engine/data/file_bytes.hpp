#pragma once
// Reading a whole binary content file (sounds, pictures) with a size limit, the
// failures reported against the file's shown name.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/problem.hpp"

namespace engine {

// nullopt after reporting "cannot read the file..." or, past `max_bytes`,
// "the file is N bytes; <limit_phrase> M bytes" (limit_phrase: "a WAV sound is at most").
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                  const std::string& file, std::size_t max_bytes,
                                                  std::string_view limit_phrase,
                                                  Problems& problems);

}  // namespace engine
