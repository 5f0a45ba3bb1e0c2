#pragma once
// The level's screen switcher: the main menu, the HUD, the shop, the
// end-of-level window and the game-over screen follow the game status; the
// screens' buttons are bound to its operations; score pop-ups appear where the
// player tapped whenever a hit scores.
//
// Screens per status: playing hides the menu and shows the HUD; win shows the
// end-of-level window and then hides the HUD; gameover shows the game-over
// screen and leaves the HUD on; pause changes nothing. The end-of-level
// window is filled in (SaveProgressWindow::ShowButton) right after it is shown.

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_status.hpp"
#include "game/flow/level_manager.hpp"
#include "game/progression/shop_screens.hpp"

class UIScript : public ShopScreens {
  public:
    // Screen pixels added to the tap point for each pool.
    static constexpr engine::Vec3 kScoreOffset{0, 0, 0};
    static constexpr engine::Vec3 kExplosionOffset{0, 200, 0};
    static constexpr engine::Vec3 kHeadshotOffset{200, 200, 0};

    engine::Ref<LevelManager> Levels;
    engine::Ref<engine::Object> GameOverScreen;
    engine::Ref<engine::Object> LevelCompleteScreen;  // kept for data; not switched here
    engine::Ref<engine::Object> StartingScreen;       // hidden by the first press in play
    engine::Ref<engine::Object> MainMenu;
    engine::Ref<engine::Object> Shop;
    engine::Ref<engine::Object> HUD;
    engine::Ref<engine::Object> SaveProgressScreen;
    // Pop-up pools, each used in a circle; each must hold at least one object.
    std::vector<engine::Ref<engine::Object>> Score;
    std::vector<engine::Ref<engine::Object>> Headshot;
    std::vector<engine::Ref<engine::Object>> Explosion;
    engine::Vec3 TapLocation{0.0f};  // screen pixels, from the player controller
    int32_t score_current_index = 0;
    int32_t headshot_current_index = 0;
    int32_t explosion_current_index = 0;

    void Play();
    void OpenShop();
    void CloseShop() override;
    void NextLevel();
    void SkipProgress();
    void LoadNextLevel();
    void ReloadLevel();

    void ChangeScreenStatus(GameStatus status);
    void CurrentTapLocation(engine::Vec3 location);
    void DisplayTargetScore();
    void DisplayHeadshotScore();
    void DisplayTargetScoreExplosion();

  protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void Subscribe(bool add);
    void ShowPopUp(std::vector<engine::Ref<engine::Object>>& pool, int32_t& index,
                   engine::Vec3 offset);
};

// Plays FinishSound once when the scene starts and on every win, on the
// AudioSource of its own object, on top of whatever it plays.
class UISounds : public engine::Component {
  public:
    engine::ClipRef FinishSound;
    engine::Ref<engine::AudioSource> Source;

    void PlayFinishSound(GameStatus status);

  protected:
    void OnStart() override;
    void OnDestroyed() override;

  private:
    void Play();
};

// On every pop-up object: switches it off when its display is over (called by
// the pop-up's own motion, or bound from content).
class ScoreDisable : public engine::Component {
  public:
    void Disactivation();
};

// Moves a widget so that its pivot sits at `pixels` (screen pixels, origin at the
// bottom left), whatever the canvas's scale.
void PlaceAtScreenPoint(engine::Object& widget, engine::Vec2 pixels);
