/*
 * Reads a whole file into memory, checking its size before allocating, and reports each failure
 * under the given file name instead of the path.
 */
#include "engine/data/file_bytes.hpp"

#include <fstream>

namespace engine {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                  const std::string& file, std::size_t max_bytes,
                                                  std::string_view limit_phrase,
                                                  Problems& problems) {
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        problems.Error(file, "", "cannot read the file: " + error.message());
        return std::nullopt;
    }
    if (size > max_bytes) {
        problems.Error(file, "",
                       "the file is " + std::to_string(size) + " bytes; " +
                           std::string(limit_phrase) + " " + std::to_string(max_bytes) + " bytes");
        return std::nullopt;
    }
    // The size is at most max_bytes here, so the cast loses nothing.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // Also catches a failed open and a file that has shrunk since it was measured, as read wants
    // exactly size bytes.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        problems.Error(file, "", "cannot read the file");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace engine
