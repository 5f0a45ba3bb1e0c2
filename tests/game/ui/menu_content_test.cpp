// The shipped menu sandbox (content/scenes/menu-sandbox.json) with the main menu
// and heads-up display templates, played on a phone-sized screen through the
// pointer: the strip shows the level, the settings window switches the sound,
// PLAY starts the level, hides the menu and shows the HUD, and the menu, the
// title card and the end screens name the level.

#include <gmock/gmock.h>

#include <memory>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/level_panel.hpp"
#include "game/ui/level_title.hpp"
#include "game_ui_fixture.hpp"

namespace game_test {
namespace {

class MenuSandbox : public GameUiWorld {
  protected:
    MenuSandbox() {
        engine::Screen::SetSize(720, 1280);
        content_ = std::make_unique<engine::ContentLibrary>(World(), RAILSTRIKE_CONTENT);
        engine::Problems problems;  // the project's tags, which the scene names
        EXPECT_TRUE(content_->LoadProject(problems))
            << testing::PrintToString(problems.Formatted());
    }

    // The sandbox as the level at `build_index`, every other index a boot scene;
    // its Level object is given a LevelTitle of `name` if there is one.
    void OpenAsLevel(int build_index, const char* name = nullptr) {
        std::vector<engine::SceneSource> scenes(build_index + 1,
                                                content_->Source("scenes/boot.json"));
        scenes[build_index] = content_->Source("scenes/menu-sandbox.json");
        World().SetBuildList(std::move(scenes));
        ASSERT_TRUE(World().LoadSceneNow(build_index))
            << testing::PrintToString(World().LastLoadErrors());
        if (name) World().ActiveScene().Find("/Level")->AddComponent<LevelTitle>()->Name = name;
        Step();  // start, and the first layout
        menu_ = World().FindObject("Main Menu");
        hud_ = World().FindObject("HUD");
        ASSERT_TRUE(menu_ && hud_);
    }
    engine::Object& Menu(const char* path) {
        engine::Object* found = menu_->FindChild(path);
        EXPECT_NE(found, nullptr) << path;
        return found ? *found : *menu_;
    }
    std::string TextOf(engine::Object& object) {
        return object.GetComponent<engine::Text>()->Content;
    }
    bool SoundOn() { return World().System<engine::AudioSystem>().ListenerEnabled(); }

    std::unique_ptr<engine::ContentLibrary> content_;
    engine::Object* menu_ = nullptr;
    engine::Object* hud_ = nullptr;
};

TEST_F(MenuSandbox, TheStripShowsTheLevelOfItsGroupAndItsLocations) {
    const struct {
        int build_index;
        int played;  // circle number on the strip, from 1
        const char* level;
        const char* first;
        const char* last;
    } cases[] = {{1, 1, "LEVEL 1", "images/city.png", "images/island.png"},
                 {9, 4, "LEVEL 9", "images/island.png", "images/forest.png"},
                 {12, 2, "LEVEL 12", "images/forest.png", "images/desert.png"},
                 {18, 3, "LEVEL 18", "images/desert.png", "images/city.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.build_index);
        OpenAsLevel(c.build_index);
        for (int circle = 1; circle <= 5; ++circle) {
            engine::Object& icon = Menu(("Levels/Circle " + std::to_string(circle)).c_str());
            EXPECT_EQ(icon.FindChild("Select")->ActiveSelf(), circle == c.played) << circle;
            EXPECT_EQ(icon.FindChild("Done")->ActiveSelf(), circle < c.played) << circle;
        }
        auto* panel = Menu("Levels").GetComponent<LevelsPanelScript>();
        auto picture = [&](const char* file) {
            engine::Problems problems;
            return content_->LoadAsset<engine::Sprite>(file, problems);  // shared: the same one
        };
        EXPECT_EQ(panel->FirstCircle->Sprite, picture(c.first));
        EXPECT_EQ(panel->LastCircle->Sprite, picture(c.last));
        EXPECT_EQ(panel->FirstCircle->Sprite->Width(), 128);
        EXPECT_EQ(TextOf(Menu("Level")), c.level);
    }
}

TEST_F(MenuSandbox, SettingsSwitchTheSoundAndPlayStartsTheLevel) {
    OpenAsLevel(1);
    engine::Object& settings = Menu("Settings");
    engine::Object& on = Menu("Settings/Card/Sound On");
    engine::Object& off = Menu("Settings/Card/Sound Off");
    ASSERT_EQ(GameManager::Status, GameStatus::pause);
    ASSERT_FALSE(settings.ActiveSelf());
    ASSERT_FALSE(hud_->FindChild("Panel")->ActiveSelf());

    Tap(Menu("Settings Button"));
    ASSERT_TRUE(settings.ActiveSelf());
    Step();  // laid out once shown
    EXPECT_TRUE(on.ActiveSelf());
    EXPECT_FALSE(off.ActiveSelf());
    Tap(on);
    EXPECT_FALSE(SoundOn());
    EXPECT_FALSE(World().FindObject("Camera")->GetComponent<engine::AudioListener>()->Enabled());
    EXPECT_TRUE(off.ActiveSelf() && !on.ActiveSelf());
    Step();
    Tap(off);
    EXPECT_TRUE(SoundOn());
    Step();
    Tap(Menu("Settings/Card/Close"));
    EXPECT_FALSE(settings.ActiveSelf());
    EXPECT_EQ(GameManager::Status, GameStatus::pause);  // the window's taps started nothing

    Tap(Menu("Play"));
    EXPECT_EQ(GameManager::Status, GameStatus::playing);
    EXPECT_FALSE(menu_->ActiveSelf());
    engine::Object* panel = hud_->FindChild("Panel");
    EXPECT_TRUE(panel->ActiveSelf());
    Step();
    EXPECT_EQ(TextOf(*panel->FindChild("Level/Number")), "LEVEL 1");
    EXPECT_EQ(engine::UiSystem::Of(World()).HitTest({360, 1200}), nullptr);  // taps reach the aim
}

// A long name on the phone's screen: the menu names the level, PLAY shows the
// title card over the aim, which it lets taps through to and leaves within two
// seconds, and both end screens name it. Without a title all of it is empty.
TEST_F(MenuSandbox, TheMenuTheTitleCardAndTheEndScreensNameTheLevel) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {{"Fishing Village", "FISHING VILLAGE"}, {nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "no title");
        OpenAsLevel(8, c.name);
        EXPECT_EQ(TextOf(Menu("Level Name")), c.shown);
        EXPECT_EQ(TextOf(Menu("Level")), "LEVEL 8");

        Tap(Menu("Play"));
        engine::Object* card = hud_->FindChild("Panel/Title Card");
        ASSERT_NE(card, nullptr);
        Step(30);  // half a second in
        EXPECT_EQ(card->ActiveSelf(), c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(TextOf(*card->FindChild("Name")), c.shown);
            EXPECT_EQ(TextOf(*card->FindChild("Level")), "LEVEL 8");
            EXPECT_FLOAT_EQ(card->GetComponent<engine::CanvasGroup>()->Alpha, 1.0f);
            auto* band = card->GetComponent<engine::RectTransform>();
            EXPECT_EQ(engine::UiSystem::Of(World()).HitTest(band->ScreenRect().Center()), nullptr);
        }
        Step(90);
        EXPECT_FALSE(card->ActiveSelf());

        engine::Object* screens = World().FindObject("Screens");
        ASSERT_NE(screens, nullptr);
        for (const char* end : {"Win", "Game Over"}) {
            engine::Object* screen = screens->FindChild(end);
            ASSERT_NE(screen, nullptr) << end;
            screen->SetActive(true);
            Step();
            EXPECT_EQ(TextOf(*screen->FindChild("Card/Level Name")), c.shown) << end;
        }
    }
}

}  // namespace
}  // namespace game_test
