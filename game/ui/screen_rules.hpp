#pragma once
// Small rules that let the menu and heads-up display templates follow the game
// without a screen switcher: each finds what it needs in the scene at run time.

#include <string>

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_status.hpp"

// When the game status becomes `Status`, shows `Target` (`Visible`) or hides it.
// It listens from its creation, so it sits on an object that is active when the
// scene loads (a canvas root, which may be its own target); the target may
// start hidden.
class ShowOnGameStatus : public engine::Component {
  public:
    GameStatus Status = GameStatus::playing;
    bool Visible = false;
    engine::Ref<engine::Object> Target;

  protected:
    void OnCreated() override;
    void OnDestroyed() override;

  private:
    void StatusChanged(GameStatus status);
};

// Writes "<Prefix><level number>" into the Text on its own object when it starts:
// the level manager's zero-based real index plus one. A scene outside the build
// list (no level number) keeps the authored text.
class LevelNumberText : public engine::Component {
  public:
    // Content limit of Prefix: a Text's limit, less room for the number after it.
    static constexpr std::size_t kMaxPrefixBytes = engine::Text::kMaxContentBytes - 16;

    std::string Prefix = "LEVEL ";

  protected:
    void OnStart() override;
};
