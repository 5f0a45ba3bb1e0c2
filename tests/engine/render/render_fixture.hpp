#pragma once
// A headless world, a registry holding only the render types, and a content
// folder in a temporary directory that tests write files into.

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content_fixture.hpp"
#include "engine/render/register.hpp"

namespace render_test {

class RenderTest : public testing_support::ContentTest {
  protected:
    RenderTest() : ContentTest("railstrike-render-", testing_support::Registry::Own) {
        engine::RegisterRenderTypes(registry_);
    }
    // Over an existing content folder, which is left as it is unless `owned`.
    explicit RenderTest(std::filesystem::path root, bool owned = true)
        : ContentTest(std::move(root), owned, testing_support::Registry::Own) {
        engine::RegisterRenderTypes(registry_);
    }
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
