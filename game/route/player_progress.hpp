#pragma once
// The HUD's bar towards the next weapon: the levels before this one fill whole
// shares of it (the scene's level_index), the current level adds its share in
// proportion to the legs of the route set off on so far. A text beside it shows
// the bar in per cent, "#.00" style: ".00%", "37.50%", "100.00%".

#include <string>

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/level_manager.hpp"
#include "game/progression/weapon_unlocking.hpp"
#include "game/route/waypoints.hpp"

class PlayerProgress : public engine::Component {
  public:
    engine::Ref<WaypointsManager> Waypoints;
    engine::Ref<LevelManager> Levels;  // found, not otherwise used
    engine::Ref<WeaponUnlocking> Weapons;
    engine::Ref<engine::Image> Progress;
    engine::Ref<engine::Text> Percentage;
    float CurrentPercentage = 0.0f;  // share filled by the levels before this one
    float PercentageCoef = 0.0f;     // share one level is worth: 1 / N
    float CurrentProgress = 0.0f;    // kept for data; nothing uses it

    // The bar's value in per cent, not clamped.
    float GetCurrentPercentage() const;

  protected:
    void OnCreated() override;
    void OnFrame() override;

  private:
    // Travelled / total route length; 0 for a route without length (one waypoint).
    float RouteShare() const;

    float shown_fill_ =
        -1.0f;  // the fill the text was last written for; a frame without change writes nothing
};

// "#.00" of a value in 0..100: two decimals, no digit before the point below 1.
std::string PercentText(float percent);
