#pragma once
// Temporary folders and files for tests that load content from disk.

#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace testing_support {

// A new, empty folder under the system temp folder, unique to this call: named by
// `prefix`, the process and a count, so parallel test processes never share one.
// The caller removes it (TempFolder does).
inline int ProcessId() {
#if defined(__EMSCRIPTEN__)
    // getpid() is one fixed number in WebAssembly; node's process has a real one.
    return EM_ASM_INT(return process.pid);
#else
    return ::getpid();
#endif
}

inline std::filesystem::path MakeScratchFolder(std::string_view prefix) {
    static std::atomic<int> created{0};
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (std::string(prefix) + std::to_string(ProcessId()) + "-" + std::to_string(++created));
    std::filesystem::remove_all(folder);  // left by a killed process of the same id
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
