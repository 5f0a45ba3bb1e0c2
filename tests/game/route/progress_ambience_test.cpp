// The HUD's progress bar and the scene's ambience: footsteps, fog, sun.

#include <gmock/gmock.h>

#include <set>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_backend.hpp"
#include "engine/core/time.hpp"
#include "game/progression/weapon_unlocking.hpp"
#include "game/route/ambience.hpp"
#include "game/route/player_controller.hpp"
#include "game/route/player_progress.hpp"
#include "route_fixture.hpp"

namespace game_test {
namespace {

TEST(PercentText, WritesTwoDecimalsWithNoDigitBeforeThePointBelowOne) {
    struct Case {
        float percent;
        const char* text;
    };
    // The leading digit is decided on the rounded value: 0.999 becomes 1.00 and so gains its 1,
    // while 0.004 rounds down to .00 and stays bare.
    const Case cases[] = {{0.0f, ".00"},         {0.004f, ".00"},   {0.5f, ".50"},
                          {0.999f, "1.00"},      {25.0f, "25.00"},  {37.5f, "37.50"},
                          {100.0f / 3, "33.33"}, {100.0f, "100.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(PercentText(c.percent), c.text) << c.percent;
}

// Each test calls Begin once per world to lay the route and the bar. It takes the place of the
// fixture's own Begin, which the ambience tests use.
class ProgressTest : public RouteWorld {
  protected:
    // A straight route of `waypoints` stops 10 apart, a bar of `n` levels with
    // this one at `level_index`, and the bar's image and text.
    void Begin(int n, int level_index, int waypoints = 3) {
        // One enemy at each stop keeps the route from sending the character on by itself, so the
        // legs travelled are just those a test asks for.
        for (int i = 0; i < waypoints; ++i)
            AddWaypoint({0, 0, 10.0f * i}, 1);
        auto* unlocking = Make("Progress", level_)->AddComponent<WeaponUnlocking>();
        unlocking->N = n;
        unlocking->level_index = level_index;
        engine::Object* hud = Make("HUD", level_);
        bar_ = Make("Bar", hud)->AddComponent<engine::Image>();
        text_ = Make("Percentage", hud)->AddComponent<engine::Text>();
        progress_ = hud->AddComponent<PlayerProgress>();
        // The image and text are handed over before the route is finished and the first frame
        // runs, so the bar has both targets from its first update.
        progress_->Progress = bar_;
        progress_->Percentage = text_;
        FinishRoute();
        Step();
    }

    // Set afresh by Begin. After a Restart the old pointers belong to the previous world, so Begin
    // has to run before they are read again.
    engine::Image* bar_ = nullptr;
    engine::Text* text_ = nullptr;
    PlayerProgress* progress_ = nullptr;
};

// The expected percentage is 100 * (level_index + legs / (waypoints - 1)) / n. With n 4,
// level_index 1, three waypoints and one leg, that is 100 * (1 + 1/2) / 4 = 37.5. A single
// waypoint has no legs to divide by and adds nothing, and n of 0 gives 0.
TEST_F(ProgressTest, TheBarAddsThisLevelsShareByTheLegsSetOffOn) {
    struct Case {
        const char* name;
        int n, level_index, waypoints, legs;
        float fill;
        const char* text;
        float unclamped;
    };
    const Case cases[] = {
        {"second level, nothing travelled", 4, 1, 3, 0, 0.25f, "25.00%", 25.0f},
        {"second level, half the route", 4, 1, 3, 1, 0.375f, "37.50%", 37.5f},
        {"second level, the whole route", 4, 1, 3, 2, 0.5f, "50.00%", 50.0f},
        {"first level of a bar", 4, 0, 3, 0, 0.0f, ".00%", 0.0f},
        {"past a full bar", 4, 4, 3, 1, 1.0f, "100.00%", 112.5f},
        {"one waypoint: no route share", 4, 1, 1, 0, 0.25f, "25.00%", 25.0f},
        {"a bar of no levels stays empty", 0, 2, 3, 1, 0.0f, ".00%", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Begin(c.n, c.level_index, c.waypoints);
        // The manager is advanced directly, with no player in the world: a leg counts once it is
        // set off on, not when it is completed.
        for (int i = 0; i < c.legs; ++i)
            Manager()->NextWaypoint();
        Step();
        EXPECT_FLOAT_EQ(bar_->ClampedFillAmount(), c.fill);
        EXPECT_EQ(text_->Content, c.text);
        // The percentage itself is not capped, unlike the fill and the text: 4.5 levels out of 4
        // give 112.5 here but a full bar reading 100.00%.
        EXPECT_FLOAT_EQ(progress_->GetCurrentPercentage(), c.unclamped);
    }
}

class AmbienceTest : public RouteWorld {};

TEST_F(AmbienceTest, TheFogRisesFromTwoTowardsFiveWithoutOvershooting) {
    engine::Object* player = Make("Player", level_);
    player->AddComponent<PlayerController>();
    player->transform.SetPosition({0, 10, 0});
    engine::Object* fog = Make("Fog", level_);
    fog->transform.SetPosition({3, 2, -7});
    auto* script = fog->AddComponent<FogScript>();
    Begin();
    // The test never assigns Player, so the script has to have found it by the time Begin returns.
    ASSERT_EQ(script->Player.Get(), player);
    float previous = 2.0f;
    // 256 frames of 1/64 s make four seconds. Every frame is checked, so a brief overshoot or dip
    // fails even if the fog settles at the right height; the small slacks only absorb float
    // rounding.
    for (int frame = 0; frame < 64 * 4; ++frame) {
        Step();
        engine::Vec3 at = fog->transform.Position();
        ASSERT_LE(at.y, 5.0f + 1e-4f) << frame;
        ASSERT_GE(at.y, previous - 1e-6f) << frame;
        ASSERT_FLOAT_EQ(at.x, 3.0f);
        ASSERT_FLOAT_EQ(at.z, -7.0f);
        previous = at.y;
    }
    EXPECT_NEAR(previous, 5.0f, 1e-3f);
    EXPECT_GT(fog->transform.Position().y, 4.99f);
}

TEST_F(AmbienceTest, TheSunTurnsFiftyDegreesPerSecondOfGameTime) {
    engine::Object* sun = Make("Sun", level_);
    sun->transform.SetLocalEulerAngles({50, 30, 0});
    // Taken before the rotation component exists, as the reference for the direction check below.
    engine::Vec3 forward = sun->transform.Forward();
    sun->AddComponent<SunRotation>();
    Begin();
    Step(64);  // one second of 1/64 s frames
    EXPECT_NEAR(sun->transform.LocalEulerAngles().z, 50.0f, 0.01f);
    // About its own forward axis: the light keeps its direction.
    EXPECT_NEAR(glm::distance(sun->transform.Forward(), forward), 0.0f, 1e-4f);
    engine::Time::SetTimeScale(0.5f);
    Step(64);
    // 64 frames at half scale are half a second of game time, which adds 25 degrees to the 50
    // already turned.
    EXPECT_NEAR(sun->transform.LocalEulerAngles().z, 75.0f, 0.01f);
}

TEST_F(AmbienceTest, FootstepsPickAmongTheClipsAtRandom) {
    engine::Object* player = Make("Player", level_);
    // The source must not start by itself, since every recorded play is expected to be a one-shot
    // footstep.
    player->AddComponent<engine::AudioSource>()->PlayOnEnable = false;
    auto* sounds = player->AddComponent<PlayerSounds>();
    for (int i = 0; i < 2; ++i)
        sounds->FootSteps.push_back(std::make_shared<engine::AudioClip>(
            std::vector<float>(800, 0.0f), 1, 8000, engine::SampleFormat::Float32));
    Begin();
    Step();
    // With two clips, 100 even picks would miss one of them with a chance of about 2 in 2^100, so
    // the test needs no fixed seed.
    for (int i = 0; i < 100; ++i)
        PlayerMovement::OnFootStep.Raise();
    std::set<engine::ClipRef> heard;
    for (const engine::PlayRecord& play :
         World().System<engine::AudioSystem>().Recorder()->Plays()) {
        EXPECT_TRUE(play.one_shot);
        heard.insert(play.clip);
    }
    EXPECT_EQ(heard, std::set<engine::ClipRef>(sounds->FootSteps.begin(), sounds->FootSteps.end()));
    // The list is emptied while the component is still listening, so the next event reaches it
    // with nothing to pick from.
    sounds->FootSteps.clear();
    PlayerMovement::OnFootStep.Raise();  // no clip: silence, not a bad index
}

}  // namespace
}  // namespace game_test
