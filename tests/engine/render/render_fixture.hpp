#pragma once
// A headless world, a registry holding only the render types, and a content
// folder in a temporary directory that tests write files into.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/data/content.hpp"
#include "engine/render/register.hpp"
#include "headless_world.hpp"
#include "scratch_files.hpp"

namespace render_test {

class RenderTest : public testing_support::HeadlessWorld {
  protected:
    RenderTest() : RenderTest(TemporaryFolder()) {}
    // Over an existing content folder, which is left as it is.
    explicit RenderTest(std::filesystem::path root, bool owned = true)
        : root_(std::move(root)), owned_(owned) {
        std::filesystem::create_directories(root_);
        engine::RegisterRenderTypes(registry_);
        content_ = std::make_unique<engine::ContentLibrary>(World(), root_, registry_);
    }
    ~RenderTest() override {
        content_.reset();
        if (owned_) std::filesystem::remove_all(root_);
    }

    static std::filesystem::path TemporaryFolder() {
        return testing_support::MakeScratchFolder("railstrike-render-");
    }

    void Write(const std::string& relative, const std::string& text) {
        testing_support::WriteFile(root_, relative, text);
    }

    // Builds a scene file into a fresh scene that is not live.
    std::unique_ptr<engine::Scene> Build(const std::string& relative, engine::Problems& problems) {
        auto scene = std::make_unique<engine::Scene>(World(), "test", relative, -1);
        content_->BuildScene(*scene, relative, problems);
        return scene;
    }

    std::string Shown(const std::string& relative) const { return content_->DisplayName(relative); }

    engine::TypeRegistry registry_;
    std::filesystem::path root_;
    bool owned_;
    std::unique_ptr<engine::ContentLibrary> content_;
};

inline engine::Vec3 Vec3Of(const engine::Color& color) {
    return {color.r, color.g, color.b};
}

inline void ExpectNear(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_LE(glm::distance(actual, expected), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

}  // namespace render_test
