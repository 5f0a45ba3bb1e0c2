#pragma once
// A headless world, a registry holding only the kit types, and a content
// folder in a temporary directory that tests write files into.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/data/content.hpp"
#include "engine/kits/paths_bezier.hpp"
#include "engine/kits/register.hpp"
#include "headless_world.hpp"
#include "scratch_files.hpp"

namespace kits_test {

class PathsTest : public testing_support::HeadlessWorld {
  protected:
    PathsTest() {
        root_ = testing_support::MakeScratchFolder("railstrike-kits-");
        engine::RegisterKitTypes(registry_);
        content_ = std::make_unique<engine::ContentLibrary>(World(), root_, registry_);
    }
    ~PathsTest() override {
        content_.reset();
        std::filesystem::remove_all(root_);
    }

    void Write(const std::string& relative, const std::string& text) {
        testing_support::WriteFile(root_, relative, text);
    }

    std::shared_ptr<const engine::BezierPath> Load(const std::string& relative,
                                                   engine::Problems& problems) {
        return content_->LoadAsset<engine::BezierPath>(relative, problems);
    }

    std::string Shown(const std::string& relative) const { return content_->DisplayName(relative); }

    engine::TypeRegistry registry_;
    std::filesystem::path root_;
    std::unique_ptr<engine::ContentLibrary> content_;
};

// A path from control points that must be valid.
inline engine::BezierPath MakePath(std::vector<engine::Vec3> points,
                                   engine::PathSpace space = engine::PathSpace::World) {
    engine::BezierPath path;
    EXPECT_TRUE(path.SetControlPoints(std::move(points)));
    path.SetSpace(space);
    return path;
}

inline void ExpectNear(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_LE(glm::distance(actual, expected), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

}  // namespace kits_test
