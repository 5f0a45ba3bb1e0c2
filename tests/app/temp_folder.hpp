#pragma once
// A fresh, empty folder under the system temp folder, removed with its contents
// when the object goes. Unique per process and per object, so parallel test
// processes never share one.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

class TempFolder {
  public:
    TempFolder() {
        static int created = 0;
        path_ =
            std::filesystem::temp_directory_path() /
            ("railstrike_app_test_" + std::to_string(::getpid()) + "_" + std::to_string(++created));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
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
