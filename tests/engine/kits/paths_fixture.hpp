#pragma once
// A headless world, a registry holding only the kit types, and a content
// folder in a temporary directory that tests write files into.

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content_fixture.hpp"
#include "engine/kits/paths_bezier.hpp"
#include "engine/kits/register.hpp"

namespace kits_test {

class PathsTest : public testing_support::ContentTest {
  protected:
    PathsTest() : ContentTest("railstrike-kits-", testing_support::Registry::Own) {
        engine::RegisterKitTypes(registry_);
    }

    std::shared_ptr<const engine::BezierPath> Load(const std::string& relative,
                                                   engine::Problems& problems) {
        return content_->LoadAsset<engine::BezierPath>(relative, problems);
    }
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
