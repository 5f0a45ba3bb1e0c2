#pragma once
// A scratch content folder with a project file whose build list is one scene,
// validated the way `railstrike validate` does: for content-check tests.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/validate.hpp"
#include "scratch_files.hpp"

namespace testing_support {

class ScratchContent {
  public:
    explicit ScratchContent(const std::string& prefix, const std::string& scene) {
        root_ = MakeScratchFolder(prefix);
        Write("project.json", R"({"format": 1, "scenes": [")" + scene + R"("]})");
    }
    ~ScratchContent() { std::filesystem::remove_all(root_); }
    ScratchContent(const ScratchContent&) = delete;
    ScratchContent& operator=(const ScratchContent&) = delete;

    void Write(const std::string& relative, const std::string& text) {
        WriteFile(root_, relative, text);
    }
    // Every problem, formatted as `file:line:column: pointer: message`.
    std::vector<std::string> Problems() const {
        return engine::ValidateContent(root_).problems.Formatted();
    }
    const std::filesystem::path& Root() const { return root_; }

  private:
    std::filesystem::path root_;
};

}  // namespace testing_support
