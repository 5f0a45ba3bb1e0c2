// The screen switcher: screens per status, the pop-up pools, the starting
// overlay, the finish sound.

#include <gmock/gmock.h>

#include <map>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_backend.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/enemies/explosive_barrel.hpp"
#include "game/enemies/target_script.hpp"
#include "game/route/player_controller.hpp"
#include "game/ui/popup_motion.hpp"
#include "game/ui/ui_script.hpp"

#include "game_ui_fixture.hpp"

namespace game_test {
namespace {

// Sets up a canvas with a UIScript and seven named screens, then drives it through static events,
// status changes and its button methods. The events carry no reference to a screen, so the tests
// judge the result by which objects are switched on and where the pop-ups end up.
class UIScriptTest : public GameUiWorld {
  protected:
    // The screens are made switched on and handed over before any frame runs. UIScript therefore
    // meets a full set when it starts, and a test can tell the screens it switches off from those
    // it leaves alone.
    UIScriptTest() {
        MakeGameManager();
        canvas_ = MakeCanvas();
        ui_ = canvas_->AddComponent<UIScript>();
        for (const char* name : {"Menu", "HUD", "Shop", "Save", "GameOver", "Complete", "Start"})
            screens_[name] = Make(name, canvas_);
        ui_->MainMenu = screens_["Menu"];
        ui_->HUD = screens_["HUD"];
        ui_->Shop = screens_["Shop"];
        ui_->SaveProgressScreen = screens_["Save"];
        ui_->GameOverScreen = screens_["GameOver"];
        ui_->LevelCompleteScreen = screens_["Complete"];
        ui_->StartingScreen = screens_["Start"];
    }

    // `count` pop-ups under the canvas, each switched off.
    std::vector<engine::Ref<engine::Object>> Pool(const std::string& name, int count) {
        std::vector<engine::Ref<engine::Object>> pool;
        for (int i = 0; i < count; ++i) {
            engine::Object* popup = Make(name + std::to_string(i), canvas_);
            popup->AddComponent<engine::RectTransform>();
            popup->AddComponent<ScoreDisable>();
            popup->SetActive(false);
            pool.push_back(popup);
        }
        return pool;
    }

    // Which screens are shown, as a string of the names in a fixed order.
    std::string Shown() {
        // The names are listed here because screens_ is a sorted map: looping over it would put
        // Complete first and the expected strings would no longer match.
        std::string shown;
        for (const char* name : {"Menu", "HUD", "Shop", "Save", "GameOver", "Complete", "Start"})
            if (screens_[name]->ActiveSelf()) shown += std::string(shown.empty() ? "" : " ") + name;
        return shown;
    }

    // Indices of the pool's objects switched on since the last call, in order.
    std::vector<int> SwitchedOn(const std::vector<engine::Ref<engine::Object>>& pool) {
        std::vector<int> on;
        for (std::size_t i = 0; i < pool.size(); ++i)
            if (pool[i]->ActiveSelf()) on.push_back(static_cast<int>(i));
        for (auto& popup : pool)
            popup->SetActive(false);
        return on;
    }

    // Lays the canvas out on the spot, since a pop-up moved by an event has no up-to-date
    // rectangle until the next layout. Stepping a frame instead would also let a pop-up's motion
    // move it.
    engine::Vec2 ScreenCentre(const engine::Object& widget) {
        World().System<engine::UiSystem>().Layout(engine::Screen::Width(),
                                                  engine::Screen::Height());
        return widget.GetComponent<engine::RectTransform>()->ScreenRect().Center();
    }

    engine::Object* canvas_ = nullptr;
    UIScript* ui_ = nullptr;
    // Look up known names only: operator[] adds a null entry for a misspelt one, and the helpers
    // dereference what they get.
    std::map<std::string, engine::Object*> screens_;
};

TEST_F(UIScriptTest, TheSceneStartsOnTheMainMenu) {
    Step();
    EXPECT_EQ(Shown(), "Menu HUD GameOver Complete Start");  // the others keep their set-up
}

// From every screen shown, and from the start, what each status changes.
TEST_F(UIScriptTest, EachStatusSwitchesTheScreensOfItsRow) {
    // One row: the status to change to, whether all screens or just the menu were on before, and
    // the screens expected after. The two starting points together show what a status switches on,
    // switches off and leaves alone. For win, "Menu" becomes "Menu Save", while from all screens
    // only HUD goes.
    struct Case {
        GameStatus status;
        bool all_shown_before;
        const char* shown_after;
    };
    const Case cases[] = {
        {GameStatus::pause, false, "Menu"},
        {GameStatus::pause, true, "Menu HUD Shop Save GameOver Complete Start"},
        {GameStatus::playing, false, "HUD"},
        {GameStatus::playing, true, "HUD Shop Save GameOver Complete Start"},
        {GameStatus::win, false, "Menu Save"},
        {GameStatus::win, true, "Menu Shop Save GameOver Complete Start"},
        {GameStatus::gameover, false, "Menu GameOver"},
        {GameStatus::gameover, true, "Menu HUD Shop Save GameOver Complete Start"},
    };
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.status)) +
                     (c.all_shown_before ? " all" : ""));
        for (auto& [name, screen] : screens_)
            screen->SetActive(c.all_shown_before || name == "Menu");
        // The second row of a status repeats the one already in force, and the screens must switch
        // all the same: the second playing row still has to hide the menu.
        GameManager::ChangeGameStatus(c.status);
        EXPECT_EQ(Shown(), c.shown_after);
    }
}

TEST_F(UIScriptTest, PlayWinAndLossAsTheButtonsAndTheRouteMakeThem) {
    Step();
    ui_->Play();
    EXPECT_EQ(GameManager::Status, GameStatus::playing);
    EXPECT_EQ(Shown(), "HUD GameOver Complete Start");
    ui_->OpenShop();
    EXPECT_EQ(Shown(), "HUD Shop GameOver Complete Start");
    ui_->CloseShop();
    // Closing the shop brings the menu back as well, although Play had hidden it.
    EXPECT_EQ(Shown(), "Menu HUD GameOver Complete Start");
}

// Pools of one and of three, each with its own index and offset from the tap.
TEST_F(UIScriptTest, PopUpsGoRoundTheirPoolAtTheTapPlusTheirOffset) {
    ui_->Score = Pool("Score", 3);
    ui_->Headshot = Pool("Headshot", 3);
    ui_->Explosion = Pool("Explosion", 1);
    Step();
    // The hit events carry no position, so the tap has to be raised first; UIScript keeps it in
    // TapLocation for the pop-ups that follow.
    PlayerController::OnTapLocation.Raise({300, 400, 0});
    EXPECT_EQ(ui_->TapLocation, engine::Vec3(300, 400, 0));
    std::vector<int> heads;
    for (int i = 0; i < 4; ++i) {
        EnemyLimb::OnHeadshot.Raise();
        for (int index : SwitchedOn(ui_->Headshot))
            heads.push_back(index);
    }
    EXPECT_THAT(heads, testing::ElementsAre(0, 1, 2, 0));
    EnemyLimb::OnHeadshot.Raise();
    // The fifth headshot takes index 1 of three. Its centre is the tap (300, 400) plus an offset
    // of (200, 200); explosions below use (0, 200) and plain scores none.
    EXPECT_EQ(ScreenCentre(*ui_->Headshot[1]), engine::Vec2(500, 600));

    for (int i = 0; i < 3; ++i) {
        ExplosiveBarrel::OnExplosion.Raise();
        EXPECT_THAT(SwitchedOn(ui_->Explosion), testing::ElementsAre(0));
    }
    ExplosiveBarrel::OnExplosion.Raise();
    EXPECT_EQ(ScreenCentre(*ui_->Explosion[0]), engine::Vec2(300, 600));

    // A limb hit and a target hit share the plain pool and its index.
    EnemyLimb::OnLimbHit.Raise();
    TargetScript::OnTargetHit.Raise();
    EXPECT_THAT(SwitchedOn(ui_->Score), testing::ElementsAre(0, 1));
    // The index names the next pop-up to use, not the last one shown: after 0 and 1 it stands at
    // 2.
    EXPECT_EQ(ui_->score_current_index, 2);
    EnemyLimb::OnLimbHit.Raise();
    EXPECT_EQ(ScreenCentre(*ui_->Score[2]), engine::Vec2(300, 400));
}

// The canvas's scale turns the tap's pixels into canvas units.
TEST_F(UIScriptTest, PopUpsLandOnTheTapOnAScaledCanvas) {
    engine::Screen::SetSize(720, 1280);
    ui_->Score = Pool("Score", 1);
    Step();
    PlayerController::OnTapLocation.Raise({120, 900, 0});
    EnemyLimb::OnLimbHit.Raise();
    engine::Vec2 centre = ScreenCentre(*ui_->Score[0]);
    // Plain scores have no offset, so the centre must come back to the tap itself. The tolerance
    // allows for rounding on the way from pixels to canvas units and back.
    EXPECT_NEAR(centre.x, 120.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 900.0f, 1e-3f);
}

// With no pop-ups there is nothing to index and no size to wrap by, so the event must leave the
// index at 0.
TEST_F(UIScriptTest, AnEmptyPoolShowsNothing) {
    Step();
    EnemyLimb::OnHeadshot.Raise();
    EXPECT_EQ(ui_->headshot_current_index, 0);
}

TEST_F(UIScriptTest, TheStartingOverlayHidesAtTheFirstPressInPlay) {
    Step();
    Tap(engine::Vec2{500, 500});
    EXPECT_TRUE(screens_["Start"]->ActiveSelf());  // paused: the main menu is up
    ui_->Play();
    Step();
    EXPECT_TRUE(screens_["Start"]->ActiveSelf());
    Tap(engine::Vec2{500, 500});
    EXPECT_FALSE(screens_["Start"]->ActiveSelf());
}

// There is nothing to expect here: the test passes if raising the events after the canvas is gone
// does not reach the destroyed UIScript or its pop-up.
TEST_F(UIScriptTest, TheScreensLetGoOfTheEventsWhenDestroyed) {
    ui_->Headshot = Pool("Headshot", 1);
    Step();
    World().Destroy(canvas_);
    Step();
    GameManager::ChangeGameStatus(GameStatus::win);
    EnemyLimb::OnHeadshot.Raise();
    PlayerController::OnTapLocation.Raise({1, 2, 0});
}

// A pop-up rises and fades over its lifetime, then switches itself off; moved
// while it shows, it starts over from where it was put.
TEST_F(UIScriptTest, APopUpRisesFadesAndSwitchesItselfOff) {
    // A pool of one makes the second hit reuse the same pop-up while it is still showing.
    ui_->Score = Pool("Score", 1);
    engine::Object* popup = ui_->Score[0].Get();
    auto* motion = popup->AddComponent<PopUpMotion>();
    motion->LifetimeSeconds = 0.5f;
    auto* group = popup->AddComponent<engine::CanvasGroup>();
    Step();
    PlayerController::OnTapLocation.Raise({300, 400, 0});
    EnemyLimb::OnLimbHit.Raise();
    Step(20);  // a third of a second: fading since a quarter
    EXPECT_GT(ScreenCentre(*popup).y, 420.0f);
    EXPECT_LT(group->Alpha, 1.0f);
    EnemyLimb::OnLimbHit.Raise();  // its turn again: moved back to the tap
    Step();
    EXPECT_NEAR(group->Alpha, 1.0f, 1e-6f);
    EXPECT_LT(ScreenCentre(*popup).y, 410.0f);
    // That makes 26 frames since the restart, about 0.43 of the 0.5 seconds, so it still shows.
    // Counted from the first hit it would be 46 frames and long gone. Ten more frames pass the
    // lifetime.
    Step(25);
    EXPECT_TRUE(popup->ActiveSelf());
    Step(10);
    EXPECT_FALSE(popup->ActiveSelf());
}

class UISoundsTest : public UIScriptTest {
  protected:
    // Gives the log of started sounds. The pointer is dereferenced unchecked, so the world's audio
    // must run on the recording backend.
    engine::NullAudioBackend& Recorder() {
        return *World().System<engine::AudioSystem>().Recorder();
    }
};

TEST_F(UISoundsTest, TheFinishSoundPlaysAtTheStartAndOnEveryWin) {
    engine::Object* object = Make("Sounds");
    // Keeps the source from playing by itself, so that each recorded play comes from UISounds.
    object->AddComponent<engine::AudioSource>()->PlayOnEnable = false;
    auto* sounds = object->AddComponent<UISounds>();
    // A tenth of a second of silence is enough, as the test looks at which clip was played and
    // how, not at its samples.
    sounds->FinishSound = std::make_shared<engine::AudioClip>(std::vector<float>(4410, 0.0f), 1,
                                                              44100, engine::SampleFormat::Float32);
    Step();
    EXPECT_EQ(Recorder().Plays().size(), 1u);
    for (GameStatus status : {GameStatus::playing, GameStatus::pause, GameStatus::gameover})
        GameManager::ChangeGameStatus(status);
    EXPECT_EQ(Recorder().Plays().size(), 1u);
    GameManager::ChangeGameStatus(GameStatus::win);
    // An assertion rather than an expectation, because the lines below index the second play.
    ASSERT_EQ(Recorder().Plays().size(), 2u);
    EXPECT_TRUE(Recorder().Plays()[1].one_shot);
    EXPECT_EQ(Recorder().Plays()[1].clip, sounds->FinishSound);
}

}  // namespace
}  // namespace game_test
