/*
 * Works out how full the bar is from two parts: the share of earlier levels, fixed at creation,
 * and the current level's share, read from the route on each frame.
 */
#include "game/route/player_progress.hpp"

#include <cstdio>

void PlayerProgress::OnCreated() {
    engine::World& world = GetObject().GetWorld();
    Waypoints = world.FindFirst<WaypointsManager>();
    Levels = world.FindFirst<LevelManager>();
    Weapons = world.FindFirst<WeaponUnlocking>();
    const WeaponUnlocking* weapons = Weapons.Get();
    if (!weapons) return;
    // A bar of no levels (N 0 or less) stays empty instead of dividing by zero.
    PercentageCoef = weapons->N > 0 ? 1.0f / static_cast<float>(weapons->N) : 0.0f;
    // With N 8 and level_index 3 the bar starts at 0.375; halfway along the route it stands at
    // 0.375 + 0.125 * 0.5 = 0.4375, shown as "43.75%".
    CurrentPercentage = PercentageCoef * static_cast<float>(weapons->level_index);
}

float PlayerProgress::RouteShare() const {
    const WaypointsManager* route = Waypoints.Get();
    if (!route || route->Distance() <= 0.0f) return 0.0f;
    return route->TravelledDistance() / route->Distance();
}

float PlayerProgress::GetCurrentPercentage() const {
    return (CurrentPercentage + PercentageCoef * RouteShare()) * 100.0f;
}

void PlayerProgress::OnFrame() {
    engine::Image* bar = Progress.Get();
    if (!bar) return;
    bar->SetFillAmount(CurrentPercentage + PercentageCoef * RouteShare());
    engine::Text* text = Percentage.Get();
    // Compares the clamped fill, so a value that keeps rising past the full bar doesn't rewrite
    // the text.
    if (!text || bar->ClampedFillAmount() == shown_fill_) return;
    shown_fill_ = bar->ClampedFillAmount();
    text->Content = PercentText(shown_fill_ * 100.0f) + "%";
}

std::string PercentText(float percent) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.2f", static_cast<double>(percent));
    std::string text = digits;
    // Only a leading "0." loses its zero: "0.50" becomes ".50", while "10.00" stays whole.
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    return text;
}
