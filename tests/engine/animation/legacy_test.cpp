// The legacy clip player: IsPlaying over a clip's length, Play replacing the
// clip playing, PlayAutomatically, unknown names, its operations and events.

#include "animation_fixture.hpp"
#include "engine/data/operations.hpp"

namespace animation_test {
namespace {

using engine::LegacyAnimation;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// These tests drive the legacy player through a crossbow object that owns three clips: a short
// shot, a longer reload that moves the bolt, and a looping idle. The constructor builds the clips,
// MakeCrossbow hands them to a player, and each test then calls Play or Stop, advances time and
// checks the playing state, the noted events or the bolt's position. The clips are shared
// pointers, so a test that alters one does so before making its crossbow. The last test loads its
// player from a scene file instead.
class LegacyTest : public AnimationTest {
  protected:
    LegacyTest() {
        shoot_ = MarkClip("Shoot", 0.5f, false, {{0.0f, "loose"}, {0.5f, "shot done"}});
        reload_ = MarkClip("Reload", 1.0f, false, {{0.0f, "reload starts"}});
        idle_ = MarkClip("Idle", 0.25f, true);
        // The bolt's z runs from 0 to 1 over one second, so in the tests it reads directly as the
        // clip's elapsed time.
        reload_->Tracks.push_back({"Bolt", {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 1}}}, {}, {}, {}});
    }

    // A crossbow whose player has its clips before it is enabled.
    LegacyAnimation* MakeCrossbow(bool play_automatically, engine::Object** bolt = nullptr) {
        engine::Object* crossbow = Make("Crossbow");
        // The object stays inactive while it is put together, so the player is not enabled before
        // its clips and its PlayAutomatically flag are set.
        crossbow->SetActive(false);
        // The name has to match the "Bolt" path of the reload clip's track.
        engine::Object* made_bolt = Make("Bolt", crossbow);
        if (bolt) *bolt = made_bolt;
        crossbow->AddComponent<Gunner>();
        auto* player = crossbow->AddComponent<LegacyAnimation>();
        // The order matters: automatic play takes the first entry, "Shoot".
        player->Clips = {shoot_, reload_, idle_};
        player->PlayAutomatically = play_automatically;
        crossbow->SetActive(true);
        return player;
    }

    std::shared_ptr<engine::AnimationClip> shoot_;
    std::shared_ptr<engine::AnimationClip> reload_;
    std::shared_ptr<engine::AnimationClip> idle_;
};

TEST_F(LegacyTest, IsPlayingHoldsOverAClampedClipsLength) {
    LegacyAnimation* player = MakeCrossbow(false);
    EXPECT_FALSE(player->IsPlaying());
    player->Play("Shoot");
    struct Row {
        float step;
        bool playing;
        std::vector<std::string> events;
    };
    // The steps are exact in binary and add up to exactly 0.5: 0.125, 0.375, 0.4375, 0.5. The clip
    // therefore still plays one step before its end and stops on the step that lands on it.
    const Row rows[] = {
        {0.0f, true, {}},  // not advanced yet
        {0.125f, true, {"loose"}},
        {0.25f, true, {}},
        {0.0625f, true, {}},
        {0.0625f, false, {"shot done"}},  // reaches 0.5: ends with its last event
        {0.5f, false, {}},
    };
    for (const Row& row : rows) {
        // The zero row runs no frame at all, so it checks the state straight after Play.
        std::vector<std::string> events =
            row.step > 0.0f ? Animate(row.step) : std::vector<std::string>{};
        EXPECT_EQ(events, row.events) << row.step;
        EXPECT_EQ(player->IsPlaying("Shoot"), row.playing) << row.step;
        EXPECT_EQ(player->IsPlaying(), row.playing) << row.step;
        EXPECT_FALSE(player->IsPlaying("Reload"));
    }
    EXPECT_EQ(player->PlayingClip(), "");
}

TEST_F(LegacyTest, ALoopingClipPlaysUntilStopped) {
    LegacyAnimation* player = MakeCrossbow(false);
    player->Play("Idle");
    // Ten seconds in total, forty lengths of the 0.25 s clip.
    for (int i = 0; i < 100; ++i)
        Animate(0.1f);
    EXPECT_TRUE(player->IsPlaying("Idle"));
    player->Stop();
    EXPECT_FALSE(player->IsPlaying("Idle"));
    EXPECT_THAT(Animate(1.0f), IsEmpty());
}

TEST_F(LegacyTest, PlayStopsTheClipPlayingAndRestartsTheNamedOneFromZero) {
    engine::Object* bolt = nullptr;
    LegacyAnimation* player = MakeCrossbow(false, &bolt);
    player->Play("Reload");
    Animate(0.5f);
    EXPECT_FLOAT_EQ(bolt->transform.LocalPosition().z, 0.5f);
    player->Play("Shoot");
    EXPECT_FALSE(player->IsPlaying("Reload"));
    EXPECT_TRUE(player->IsPlaying("Shoot"));
    Animate(0.25f);
    player->Play("Reload");  // again from 0: its start event fires again
    EXPECT_THAT(Animate(0.25f), ElementsAre("reload starts"));
    // Had the clip resumed from the 0.5 it reached earlier, the bolt would be at 0.75.
    EXPECT_FLOAT_EQ(bolt->transform.LocalPosition().z, 0.25f);
}

TEST_F(LegacyTest, AClipMadeInCodeNeverPosesWhatLiesOutsideTheAnimatedObject) {
    engine::Object* level = Make("Level");
    engine::Object* route = Make("Route", level);
    // Once the crossbow is placed under "Level", this path leads to its sibling "Route". The track
    // is added before the crossbow is made, so the player has it from the start.
    reload_->Tracks.push_back({"../Route", {{0.0f, {5, 5, 5}}, {1.0f, {9, 9, 9}}}, {}, {}, {}});
    engine::Object* bolt = nullptr;
    LegacyAnimation* player = MakeCrossbow(false, &bolt);
    player->GetObject().SetParent(level);
    player->Play("Reload");
    Animate(0.5f);
    // If the track were applied, the route would stand at (7, 7, 7), halfway between its keys.
    EXPECT_EQ(route->transform.LocalPosition(), engine::Vec3(0.0f));
    // The track inside the crossbow still plays, so only the one reaching outside is ignored.
    EXPECT_NEAR(bolt->transform.LocalPosition().z, 0.5f, 1e-4f);
}

TEST_F(LegacyTest, PlayAutomaticallyPlaysTheFirstClipWhenEnabled) {
    LegacyAnimation* automatic = MakeCrossbow(true);
    EXPECT_TRUE(automatic->IsPlaying("Shoot"));
    EXPECT_THAT(Animate(0.125f), ElementsAre("loose"));
    // The same clips with the flag off stay silent on enabling, so it is the flag and not the clip
    // list that starts play.
    LegacyAnimation* manual = MakeCrossbow(false);
    EXPECT_FALSE(manual->IsPlaying());
}

TEST_F(LegacyTest, AnUnknownClipIsLoggedOnceAndChangesNothing) {
    LegacyAnimation* player = MakeCrossbow(false);
    player->Play("Shoot");
    // The misspelled name is deliberate. It is asked for twice, to show that the repeat adds no
    // second warning and that "Shoot" plays on.
    player->Play("Relaod");
    player->Play("Relaod");
    EXPECT_TRUE(player->IsPlaying("Shoot"));
    EXPECT_FALSE(player->IsPlaying("Relaod"));
    EXPECT_THAT(WarningsContaining("has no clip \"Relaod\""), SizeIs(1));
}

TEST_F(LegacyTest, DataCallsPlayAndStopByName) {
    LegacyAnimation* player = MakeCrossbow(false);
    engine::Json reload("Reload");
    // The clip's name travels as a JSON string, while Stop below is called without an argument.
    EXPECT_EQ(engine::InvokeOperation(player->GetObject(), "Play", &reload), 1);
    EXPECT_TRUE(player->IsPlaying("Reload"));
    EXPECT_EQ(engine::InvokeOperation(player->GetObject(), "Stop"), 1);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(LegacyTest, ClipsAreNamedByTheirFileWhenTheyGiveNoName) {
    // The clip gives no name, so "Reload" can only come from the file's name without folder and
    // extension.
    Write("clips/Reload.json", R"({"format": 1, "type": "AnimationClip", "length": 1})");
    Write("scenes/crossbow.json", R"({"format": 1, "objects": [{"name": "Crossbow",
        "components": [{"type": "LegacyAnimation", "Clips": ["clips/Reload.json"],
                        "PlayAutomatically": false}]}]})");
    engine::Problems problems;
    auto scene = std::make_unique<engine::Scene>(World(), "crossbow", "scenes/crossbow.json", -1);
    // Asserting here ends the test with the loader's problems printed, before the lookups below
    // use a scene that was not built.
    ASSERT_TRUE(content_->BuildScene(*scene, "scenes/crossbow.json", problems))
        << testing::PrintToString(problems.Formatted());
    auto* player = scene->Find("/Crossbow")->GetComponent<LegacyAnimation>();
    ASSERT_NE(player, nullptr);
    // Guards the access to the first clip below, which would be out of range if the list were
    // empty.
    ASSERT_THAT(player->Clips, SizeIs(1));
    EXPECT_EQ(player->Clips[0]->Name, "Reload");
    EXPECT_FALSE(player->PlayAutomatically);
}

}  // namespace
}  // namespace animation_test
