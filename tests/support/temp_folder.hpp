#pragma once
// A fresh, empty folder under the system temp folder (MakeScratchFolder), removed
// with its contents when the object goes.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "scratch_files.hpp"

namespace testing_support {

class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "railstrike-test-")
        : path_(MakeScratchFolder(prefix)) {}
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
