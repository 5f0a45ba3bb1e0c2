// The settings window, the two UI buttons (clicked through the real pointer
// routing) and the rules that show and hide screens with the game status.

#include <gmock/gmock.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_backend.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/buttons.hpp"
#include "game/ui/screen_rules.hpp"
#include "game/ui/settings_window.hpp"
#include "game_ui_fixture.hpp"

namespace game_test {
namespace {

using testing::ElementsAre;

// Every status change raised, in order.
class StatusJournal {
  public:
    // Only changes raised after construction are recorded, so a test builds its journal before the
    // taps or clicks it judges.
    StatusJournal() {
        GameManager::OnChangeGameStatus.Add(
            [this](GameStatus status) { raised.push_back(GameStatusName(status)); });
    }
    std::vector<std::string> raised;
};

class Controls : public GameUiWorld {
  protected:
    engine::AudioSystem& Audio() { return World().System<engine::AudioSystem>(); }
};

// The test leaves Player unset: the window finds the scene's listener by itself during the first
// step, and both sound calls then act on that listener.
TEST_F(Controls, TheSettingsWindowSwitchesTheListenerAndItsControls) {
    engine::Object* ear = Make("Camera");
    auto* listener = ear->AddComponent<engine::AudioListener>();
    engine::Object* window = Make("Settings");
    auto* settings = window->AddComponent<SettingsWindow>();
    engine::Object* on = Make("On", window);
    engine::Object* off = Make("Off", window);
    settings->TurnOnSound = on;
    settings->TurnOffSound = off;
    Step();
    EXPECT_EQ(settings->Player.Get(), listener);
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());  // hidden when the window starts

    // Member function pointers let one loop drive both calls. SoundOff comes twice in a row to
    // show that repeating it changes nothing, and the later rows show that the switch still works
    // in both directions afterwards.
    const struct {
        void (SettingsWindow::*call)();
        bool sound;
    } steps[] = {{&SettingsWindow::SoundOff, false},
                 {&SettingsWindow::SoundOff, false},
                 {&SettingsWindow::SoundOn, true},
                 {&SettingsWindow::SoundOff, false},
                 {&SettingsWindow::SoundOn, true}};
    for (const auto& step : steps) {
        (settings->*step.call)();
        // The state has to survive a frame's update, not just hold right after the call.
        Step();
        EXPECT_EQ(on->ActiveSelf(), step.sound);
        EXPECT_EQ(off->ActiveSelf(), !step.sound);
        EXPECT_EQ(listener->Enabled(), step.sound);
        EXPECT_EQ(Audio().ListenerEnabled(), step.sound);
        // The gain is checked beside the flags because it is what is heard: 0 when off, back to
        // the full 1 when on.
        EXPECT_FLOAT_EQ(Audio().Recorder()->ListenerGain(), step.sound ? 1.0f : 0.0f);
    }
}

// SoundOff must not leak into the next scene: loading the same scene again builds a new listener,
// and with it the audio system hears again.
TEST_F(Controls, SoundSwitchedOffLastsOnlyForItsScene) {
    World().SetBuildList({{"level", "", [](engine::Scene& scene, auto&) {
                               scene.CreateObject("Camera")->AddComponent<engine::AudioListener>();
                               scene.CreateObject("Settings")->AddComponent<SettingsWindow>();
                               return true;
                           }}});
    ASSERT_TRUE(World().LoadSceneNow(0));
    Step();
    World().FindFirst<SettingsWindow>()->SoundOff();
    EXPECT_FALSE(Audio().ListenerEnabled());
    // This load is followed by a step before anything is checked, so the new scene is in place by
    // then; LoadSceneNow above needs no such wait to report its result.
    World().LoadScene(0);
    Step();
    EXPECT_TRUE(Audio().ListenerEnabled());
    // Looked up afresh, because the reload ran the scene's builder again and made another Camera.
    EXPECT_TRUE(World().FindFirst<engine::AudioListener>()->Enabled());
}

// With no listener in the scene Player stays empty, and the calls must still reach the audio
// system. No step separates call and check, so the switch has to take effect at once.
TEST_F(Controls, WithoutAListenerTheSettingsWindowStillSilencesTheGame) {
    auto* settings = Make("Settings")->AddComponent<SettingsWindow>();
    Step();
    EXPECT_FALSE(settings->Player);
    settings->SoundOff();
    EXPECT_FALSE(Audio().ListenerEnabled());
    settings->SoundOn();
    EXPECT_TRUE(Audio().ListenerEnabled());
}

TEST_F(Controls, ThePlayButtonRaisesPlayingOnEveryClickOverIt) {
    engine::Object* canvas = MakeCanvas();
    // Centred on (540, 300) and 400 by 160 in size, the button covers x from 340 to 740 and y from
    // 220 to 380.
    engine::Object* play = MakeButton("Play", canvas, {540, 300}, {400, 160});
    play->AddComponent<UI::SwitchGameStateButton>();
    Make("Game")->AddComponent<GameManager>();
    StatusJournal journal;
    // Starts the components and lays out the button, which Tap needs to find its centre. The
    // journal already listens, so the empty list below covers start-up too.
    Step();
    ASSERT_EQ(GameManager::Status, GameStatus::pause);

    Tap({540, 960});  // beside the button
    EXPECT_THAT(journal.raised, ElementsAre());
    Tap(*play);
    EXPECT_EQ(GameManager::Status, GameStatus::playing);
    // 180 right of the centre and 60 above it, 20 pixels inside both edges. The status is already
    // playing, yet the click must raise it a second time.
    Tap({720, 360});  // inside, off centre
    EXPECT_THAT(journal.raised, ElementsAre("playing", "playing"));
}

// The button sets its target to the given visibility instead of toggling it. The rows {true, true}
// and {false, false} tell these apart, as a toggle would flip the target there.
TEST_F(Controls, TheVisibilityButtonShowsOrHidesItsTarget) {
    const struct {
        bool visibility;
        bool target_shown_before;
    } cases[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    engine::Object* canvas = MakeCanvas();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "visibility " << c.visibility << ", shown before "
                                        << c.target_shown_before);
        engine::Object* target = Make("Window", canvas);
        target->SetActive(c.target_shown_before);
        engine::Object* object = MakeButton("Switch", canvas, {540, 960});
        auto* button = object->AddComponent<UI::SwitchVisibilityButton>();
        button->visibility = c.visibility;
        button->target = target;
        Step();
        Tap(*object);
        EXPECT_EQ(target->ActiveSelf(), c.visibility);
        // The next case puts its button on the same spot, so this pair goes first, with a frame to
        // settle; otherwise two buttons would share the tap.
        World().Destroy(target);
        World().Destroy(object);
        Step();
    }
}

// Two gaps are covered: Bare has the components but no Button to be clicked, and Untargeted has a
// Button but no target.
TEST_F(Controls, ButtonComponentsWithoutAButtonOrTargetDoNothing) {
    engine::Object* canvas = MakeCanvas();
    engine::Object* bare = Make("Bare", canvas);
    bare->AddComponent<UI::SwitchGameStateButton>();
    bare->AddComponent<UI::SwitchVisibilityButton>()->visibility = true;
    engine::Object* untargeted = MakeButton("Untargeted", canvas, {540, 960});
    untargeted->AddComponent<UI::SwitchVisibilityButton>();
    StatusJournal journal;
    Step();
    Tap(*untargeted);
    // Clicks the button directly as well, so the result does not hang on the tap having landed.
    untargeted->GetComponent<engine::Button>()->Click();
    EXPECT_THAT(journal.raised, ElementsAre());
    EXPECT_TRUE(untargeted->ActiveSelf() && bare->ActiveSelf());
}

TEST_F(Controls, ScreensFollowTheStatusTheyAreSetFor) {
    // A rule acts only when its own status arrives. Row one raises pause, which does not match
    // playing, so the panel stays shown; row two goes on to playing and hides it. In row four
    // gameover does not count as win.
    const struct {
        GameStatus status;
        bool visible;
        bool shown_before;
        std::vector<GameStatus> raised;
        bool shown_after;
    } cases[] = {
        {GameStatus::playing, false, true, {GameStatus::pause}, true},
        {GameStatus::playing, false, true, {GameStatus::pause, GameStatus::playing}, false},
        {GameStatus::playing, true, false, {GameStatus::playing}, true},
        {GameStatus::win, false, true, {GameStatus::playing, GameStatus::gameover}, true},
        {GameStatus::win, false, true, {GameStatus::playing, GameStatus::win}, false},
    };
    for (const auto& c : cases) {
        engine::Object* holder = Make("Screen");
        engine::Object* target = Make("Panel", holder);
        target->SetActive(c.shown_before);
        // The rule sits on the holder, not on the panel it switches. Its fields are filled in
        // after it is added and no frame runs before the statuses are raised, so it must already
        // be listening and read the fields when a status comes.
        auto* rule = holder->AddComponent<ShowOnGameStatus>();
        rule->Status = c.status;
        rule->Visible = c.visible;
        rule->Target = target;
        for (GameStatus status : c.raised)
            GameManager::ChangeGameStatus(status);
        EXPECT_EQ(target->ActiveSelf(), c.shown_after)
            << GameStatusName(c.status) << " " << c.raised.size();
        // Removed before the next case so that one rule at a time answers the statuses.
        World().Destroy(holder);
        Step();
    }
}

TEST_F(Controls, AMenuRuleHidesItsOwnCanvasAndKeepsListening) {
    engine::Object* menu = MakeCanvas();
    auto* hide = menu->AddComponent<ShowOnGameStatus>();
    // Status and Visible keep their defaults, which the check after playing relies on: hide when
    // play begins.
    hide->Target = menu;
    auto* show = menu->AddComponent<ShowOnGameStatus>();
    show->Status = GameStatus::pause;
    show->Visible = true;
    show->Target = menu;
    GameManager::ChangeGameStatus(GameStatus::playing);
    EXPECT_FALSE(menu->ActiveSelf());
    // Both rules live on the canvas that was just hidden, so the second one has to hear pause
    // while its object is inactive, or the menu could not come back.
    GameManager::ChangeGameStatus(GameStatus::pause);
    EXPECT_TRUE(menu->ActiveSelf());
}

TEST_F(Controls, TheLevelTextShowsTheLevelNumberFromOne) {
    const struct {
        bool in_build_list;
        int build_index;
        const char* text;
    } cases[] = {{true, 1, "LEVEL 1"}, {true, 7, "LEVEL 7"}, {false, -1, "LEVEL ?"}};
    std::vector<engine::SceneSource> scenes;
    // Eight entries, so that indexes 1 to 7 exist. The number shown is the build index itself,
    // with index 0 left for a scene that comes before the levels.
    for (int i = 0; i <= 7; ++i) {
        scenes.push_back({"level", "", [](engine::Scene& scene, auto&) {
                              scene.CreateObject("Level")->AddComponent<LevelManager>();
                              engine::Object* hud = scene.CreateObject("Number");
                              hud->AddComponent<engine::Text>()->Content = "LEVEL ?";
                              hud->AddComponent<LevelNumberText>();
                              return true;
                          }});
    }
    World().SetBuildList(scenes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The last case loads a scene source directly, outside the build list. It has no index to
        // show, so the text keeps its authored "LEVEL ?"; the -1 is not used for loading.
        ASSERT_TRUE(c.in_build_list ? World().LoadSceneNow(c.build_index)
                                    : World().LoadSceneNow(scenes[0]));
        Step();
        EXPECT_EQ(World().FindObject("Number")->GetComponent<engine::Text>()->Content, c.text);
    }
}

}  // namespace
}  // namespace game_test
