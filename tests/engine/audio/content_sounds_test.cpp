// The game's own sounds in content/sounds: each loads without a problem and is a
// sensible clip (audible, not clipping, short enough for an effect).

#include <algorithm>

#include "audio_fixture.hpp"

namespace audio_test {
namespace {

class GameSounds : public AudioTest {};

TEST_F(GameSounds, EveryRecipeLoadsAsAnAudibleUnclippedClip) {
    const std::filesystem::path content = RAILSTRIKE_CONTENT;
    engine::ContentLibrary library(World(), content);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(content / "sounds")) {
        if (entry.path().extension() != ".json" && entry.path().extension() != ".wav") continue;
        std::string relative = "sounds/" + entry.path().filename().string();
        names.push_back(entry.path().stem().string());
        SCOPED_TRACE(relative);
        engine::Problems problems;
        engine::ClipRef clip = library.LoadAsset<engine::AudioClip>(relative, problems);
        ASSERT_NE(clip, nullptr) << testing::PrintToString(problems.Formatted());
        EXPECT_TRUE(problems.Empty()) << testing::PrintToString(problems.Formatted());
        EXPECT_GT(clip->LengthSeconds(), 0.01);
        EXPECT_LT(clip->LengthSeconds(), 4.0);
        float peak = 0.0f;
        for (float sample : clip->Samples())
            peak = std::max(peak, std::fabs(sample));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LT(peak, 0.999f);
        // Starts and ends quietly: no click when it starts or is cut off at its end.
        EXPECT_LT(std::fabs(clip->Samples().front()), 0.05f);
        EXPECT_LT(std::fabs(clip->Samples().back()), 0.02f);
    }
    // What the weapons, the player and the interface ask for.
    for (const char* needed :
         {"pistol_shot_1", "pistol_shot_2", "pistol_shot_3", "rifle_shot_1", "rifle_shot_2",
          "rifle_shot_3", "crossbow_release", "bow_release", "reload_click", "footstep_1",
          "footstep_2", "footstep_3", "arrow_impact", "explosion", "punch_hit", "ui_click",
          "finish_jingle"})
        EXPECT_THAT(names, testing::Contains(needed));
}

}  // namespace
}  // namespace audio_test
