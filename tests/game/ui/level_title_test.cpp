// The level's name as the interface shows it: the name texts write the scene's
// LevelTitle in capitals (or nothing without one), and the title card fades in,
// holds and fades out in game time, held by a pause, then switches itself off.

#include <gmock/gmock.h>

#include "engine/ui/text.hpp"
#include "game/ui/level_title.hpp"
#include "game_ui_fixture.hpp"

namespace game_test {
namespace {

class LevelName : public GameUiWorld {
  protected:
    // The scene's Level object, with a title when `name` is given.
    void MakeLevel(const char* name) {
        engine::Object* level = Make("Level");
        level->AddComponent<LevelManager>();
        if (name) level->AddComponent<LevelTitle>()->Name = name;
    }
    // An inactive card under a canvas, as the heads-up display holds it.
    engine::Object* MakeCard() {
        engine::Object* card = Make("Card", MakeCanvas());
        card->AddComponent<engine::RectTransform>();
        group_ = card->AddComponent<engine::CanvasGroup>();
        group_->Alpha = 0.0f;
        card_ = card->AddComponent<LevelTitleCard>();
        card->SetActive(false);
        return card;
    }

    engine::CanvasGroup* group_ = nullptr;
    LevelTitleCard* card_ = nullptr;
};

TEST_F(LevelName, TheNameTextWritesTheScenesNameInCapitalsOrNothing) {
    const struct {
        const char* name;  // nullptr: the scene has no LevelTitle
        const char* shown;
    } cases[] = {
        {"Market Square", "MARKET SQUARE"},
        {"Hunter's Lodge", "HUNTER'S LODGE"},
        {"pier 9", "PIER 9"},
        // Latin-1 small letters are raised; the division sign and the sharp s have no capital.
        {"Caf\u00e9 \u00fe\u00e0 stra\u00dfe 1\u00f72",
         "CAF\u00c9 \u00de\u00c0 STRA\u00dfE 1\u00f72"},
        {"\u65e5\u672c", "\u65e5\u672c"},  // other characters pass whole
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "no title");
        UseExactFrames();
        MakeLevel(c.name);
        engine::Object* label = Make("Name");
        label->AddComponent<engine::Text>()->Content = "PLACEHOLDER";
        label->AddComponent<LevelNameText>();
        Step();
        EXPECT_EQ(label->GetComponent<engine::Text>()->Content, c.shown);
    }
}

// Frames of 1/64 s: every time below is a whole number of frames.
TEST_F(LevelName, TheCardFadesInHoldsAndFadesOutInGameTimeAndAPauseHoldsIt) {
    UseExactFrames();
    MakeLevel("Old Mill");
    engine::Object* card = MakeCard();
    card_->FadeInSeconds = 0.25f;
    card_->HoldSeconds = 1.0f;
    card_->FadeOutSeconds = 0.5f;
    Step();
    EXPECT_FALSE(card->ActiveSelf());  // nothing runs before play shows it
    card->SetActive(true);
    EXPECT_EQ(group_->Alpha, 0.0f);  // drawn in the frame it is shown: transparent yet

    Step(8);
    EXPECT_FLOAT_EQ(group_->Alpha, 0.5f);
    World().SetPaused(true);
    Step(200);
    EXPECT_FLOAT_EQ(group_->Alpha, 0.5f);
    EXPECT_TRUE(card->ActiveSelf());
    World().SetPaused(false);
    World().GetTime().SetTimeScale(0.5f);  // a slow motion: 16 frames are 0.125 s of game time
    Step(16);
    EXPECT_FLOAT_EQ(group_->Alpha, 1.0f);
    World().GetTime().SetTimeScale(1.0f);
    Step(64 + 16);  // held for its second, then half faded
    EXPECT_FLOAT_EQ(group_->Alpha, 0.5f);
    Step(15);
    EXPECT_TRUE(card->ActiveSelf());
    EXPECT_GT(group_->Alpha, 0.0f);
    Step();  // its 2 s are over
    EXPECT_FALSE(card->ActiveSelf());
    EXPECT_EQ(group_->Alpha, 0.0f);
}

TEST_F(LevelName, ACardShownAgainGoesOnWhereItStoodAndANamelessSceneNeverShowsIt) {
    UseExactFrames();
    MakeLevel("Ghost Town");
    engine::Object* card = MakeCard();
    card_->FadeInSeconds = 0.5f;
    card->SetActive(true);
    Step(16);
    card->SetActive(false);
    Step(100);
    card->SetActive(true);
    EXPECT_FLOAT_EQ(group_->Alpha, 0.5f);

    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(name ? "empty name" : "no title");
        UseExactFrames();
        MakeLevel(name);
        engine::Object* nameless = MakeCard();
        nameless->SetActive(true);
        EXPECT_FALSE(nameless->ActiveSelf());
        Step(10);
        EXPECT_EQ(group_->Alpha, 0.0f);
    }
}

}  // namespace
}  // namespace game_test
