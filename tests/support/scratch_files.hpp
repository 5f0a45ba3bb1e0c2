#pragma once
// Temporary folders and files for tests that load content from disk.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace testing_support {

// A new, empty folder under the system temp folder, unique to this call; the
// caller removes it.
inline std::filesystem::path MakeScratchFolder(std::string_view prefix) {
    std::random_device random;
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (std::string(prefix) + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Writes `bytes` to `root`/`relative`, making the folders on the way.
inline void WriteFile(const std::filesystem::path& root, const std::string& relative,
                      const std::string& bytes) {
    std::filesystem::path path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// `count` copies of `item`, comma-separated: long lists for content files.
inline std::string Repeated(const std::string& item, int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? ", " : "") + item;
    return list;
}

}  // namespace testing_support
