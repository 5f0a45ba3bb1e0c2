#pragma once
// A headless world with a content folder that tests write files into, and a
// content library reading it: a new folder under the temp folder, removed
// afterwards, or an existing one, left as it is. The library reads with the
// global registry or with the fixture's own, which the test fills.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/data/content.hpp"
#include "engine/data/type_registry.hpp"
#include "headless_world.hpp"
#include "scratch_files.hpp"

namespace testing_support {

enum class Registry { Global, Own };

class ContentTest : public HeadlessWorld {
  protected:
    // A new scratch folder named after `prefix`.
    explicit ContentTest(std::string_view prefix, Registry registry = Registry::Global)
        : ContentTest(MakeScratchFolder(prefix), true, registry) {}
    // `root`, made if missing; removed at the end only when `owned`.
    ContentTest(std::filesystem::path root, bool owned, Registry registry)
        : root_(std::move(root)), owned_(owned) {
        std::filesystem::create_directories(root_);
        content_ = std::make_unique<engine::ContentLibrary>(
            World(), root_, registry == Registry::Own ? registry_ : engine::TypeRegistry::Global());
    }
    ~ContentTest() override {
        content_.reset();
        if (owned_) std::filesystem::remove_all(root_);
    }

    void Write(const std::string& relative, const std::string& text) {
        WriteFile(root_, relative, text);
    }

    // Builds a scene file into a fresh scene that is not live.
    std::unique_ptr<engine::Scene> Build(const std::string& relative, engine::Problems& problems) {
        auto scene = std::make_unique<engine::Scene>(World(), "test", relative, -1);
        content_->BuildScene(*scene, relative, problems);
        return scene;
    }

    // The name problems carry for a file.
    std::string Shown(const std::string& relative) const { return content_->DisplayName(relative); }

    engine::TypeRegistry registry_;  // used with Registry::Own; filled by the test
    std::filesystem::path root_;
    bool owned_ = true;
    std::unique_ptr<engine::ContentLibrary> content_;
};

}  // namespace testing_support
