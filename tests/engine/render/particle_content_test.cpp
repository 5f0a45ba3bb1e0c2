// The example effect templates: each loads cleanly, shows particles when a copy
// is placed, and the copy removes itself once it is done.

#include <gmock/gmock.h>

#include "engine/render/particle_effect.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

// Plays the effect templates found in the content folder from placing to disappearance.
// EffectFiles() gives paths relative to the content root with forward slashes, the form
// LoadTemplate() is called with, and sorts them because directory order is unspecified. The test
// places a copy of each and steps the world until the copy is gone.
std::vector<std::string> EffectFiles() {
    std::vector<std::string> files;
    const std::filesystem::path root = RAILSTRIKE_CONTENT;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "effects"))
        if (entry.path().extension() == ".json")
            files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

class ShippedEffects : public RenderTest {
  protected:
    ShippedEffects() : RenderTest(RAILSTRIKE_CONTENT, false) {}
};

TEST_F(ShippedEffects, EachPlacedCopyShowsParticlesAndThenRemovesItself) {
    const std::vector<std::string> files = EffectFiles();
    // A superset check lets new effects be added freely, while an empty list cannot pass by
    // skipping the loop.
    EXPECT_THAT(files,
                testing::IsSupersetOf({"effects/blood_puff.json", "effects/dust_impact.json",
                                       "effects/explosion.json", "effects/muzzle_flash.json"}));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        engine::Problems problems;
        engine::TemplateRef effect = content_->LoadTemplate(file, problems);
        ASSERT_NE(effect, nullptr) << testing::PrintToString(problems.Formatted());
        EXPECT_THAT(problems.Formatted(), testing::ElementsAre());

        const std::size_t before = World().ActiveScene().ObjectCount();
        engine::Object* copy = World().Instantiate(*effect, {0, 1, 5}, engine::kIdentity);
        // The Ref turns false once the object is destroyed. The raw pointer does not, so it is
        // followed only after the Ref has been tested.
        engine::Ref<engine::Object> placed = copy;
        std::size_t most = 0;
        int frames = 0;
        // 600 frames stand for 10 seconds; the cap ends the loop for an effect that never
        // finishes.
        for (; placed && frames < 600; ++frames) {
            for (auto* piece : copy->GetComponentsInChildren<engine::ParticleEffect>())
                most = std::max(most, piece->Particles().size());
            Step();
        }
        EXPECT_GT(most, 0u);
        EXPECT_LT(frames, 600) << "still there after 10 s";
        // The count must return to its value before placing, so no child object may be left
        // behind.
        EXPECT_EQ(World().ActiveScene().ObjectCount(), before);
    }
}

}  // namespace
}  // namespace render_test
