#pragma once
// The end-of-level window: how full the bar towards the next weapon is, that
// weapon turning on the preview stand, and the choice. A full bar (over 99 %)
// offers the weapon: TAKE at once, the refusal only `Delay` seconds of game time
// later; otherwise, and when every weapon is owned, only NEXT moves on.
// UIScript shows the window on a win and calls ShowButton right after.

#include <string>

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/level_manager.hpp"
#include "game/progression/model_preview.hpp"
#include "game/progression/weapon_unlocking.hpp"

class SaveProgressWindow : public engine::Component {
  public:
    float Delay = 0.0f;  // seconds of game time before the refusal shows
    engine::Ref<engine::Object> GunPreview;
    engine::Ref<engine::Object> TakeButton;
    engine::Ref<engine::Object> RejectButton;  // starts hidden
    engine::Ref<engine::Object> NextButton;
    engine::Ref<engine::Object> Sun;  // only while a weapon is offered
    engine::Ref<engine::Object> Progress;
    engine::Ref<ModelPreview> Preview;
    engine::Ref<WeaponUnlocking> Weapons;
    engine::Ref<LevelManager> Levels;
    engine::Ref<engine::Image> ProgressBar;
    engine::Ref<engine::Text> Percentage;

    void ShowButton();
    // TAKE: asks for the rewarded video (nothing waits for it), gives the
    // weapon and loads the next level.
    void TakeWeapon();
    // The refusal: stored by WeaponUnlocking, which loads the next level.
    void RejectWeapon();

    // A percentage as the window writes it: the nearest whole number (halves
    // away from zero), no digit at all for zero, then "%".
    static std::string PercentText(float percent);

  protected:
    void OnCreated() override;

  private:
    engine::Routine ShowButtonDelayed();
};
