#pragma once
// The level's own name and where it shows: the name sits on the level scene's
// root object `Level` beside its LevelManager; texts on the main menu and the
// end screens write it in capitals, and a title card shows it as play begins.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/world.hpp"

// The name a level is known by ("Market Square"), written as the level guide
// spells it; the interface capitalises it. A level of the build list without one
// is warned about by content validation.
class LevelTitle : public engine::Component {
  public:
    // Content limit of Name: a short title. Twenty capitals of the title card's
    // size fill about 900 of the canvas's 1080 units; texts are never shrunk.
    static constexpr std::size_t kMaxNameBytes = 20;

    std::string Name;
};

// `name` in capitals: ASCII letters and the small letters of Latin-1 (a with
// accents to thorn) are raised; every other byte, and so every other UTF-8
// character, is kept as it is.
std::string LevelNameInCapitals(std::string_view name);

// The scene's level name in capitals, or "" when the scene has no LevelTitle or
// it has no name.
std::string SceneLevelName(const engine::World& world);

// Writes the level's name in capitals into the Text on its own object when it
// starts. A scene without a name empties the text, whatever was authored, so a
// placeholder never stands in for a level's name.
class LevelNameText : public engine::Component {
  protected:
    void OnStart() override;
};

// A card with the level's name, shown once as play begins: it sits under the
// heads-up display, which is switched on then, and from its first enabling its
// object's CanvasGroup fades in, holds and fades out in game time, after which
// the card switches itself off. A pause holds it where it stands (the paused
// world runs no frame hooks); a slow motion slows it with everything else. A
// scene without a name never shows it. The template keeps the card's group from
// taking the pointer, so taps reach the aim beneath.
class LevelTitleCard : public engine::Component {
  public:
    float FadeInSeconds = 0.3f;   // game seconds from transparent to opaque
    float HoldSeconds = 1.0f;     // game seconds fully shown
    float FadeOutSeconds = 0.5f;  // game seconds back to transparent

    float ShownSeconds() const { return FadeInSeconds + HoldSeconds + FadeOutSeconds; }
    // The card's opacity `age_seconds` of game time after it first showed.
    float AlphaAt(float age_seconds) const;

  protected:
    void OnEnabled() override;
    void OnFrame() override;

  private:
    void SetAlpha(float alpha);

    float age_seconds_ = 0.0f;  // game time since the card first showed; kept over a re-enabling
};
