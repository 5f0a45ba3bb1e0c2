#pragma once
// The order in which the game's component types run within each step of a frame
// (created, enabled, scene start, every frame, after frame): a lower number runs
// earlier, equal numbers in scene order. This is the one place that says it; each
// folder's register.cpp hands its types their row. The rows read top to bottom as
// a frame runs them, and every type not named here runs at Default.

struct FrameOrder {
    // Created before everything else, so that any component may ask it for a
    // slow motion from its own creation on.
    static constexpr int GameManager = -1000;
    // Kept across scene loads like the game manager; created before any component
    // of the scene can change the status and so ask it for an interstitial.
    static constexpr int AdMediationManager = -950;
    // Created before the level panel, which reads the build index when it is created.
    static constexpr int LevelManager = -900;
    static constexpr int LevelsPanelScript = -800;
    // Chooses the carried weapon before the weapon controller starts, which then
    // keeps it; finds the level manager, created before it.
    static constexpr int WeaponUnlocking = -700;
    // Turns a press into a shot, and arms automatic fire, before the weapon
    // controller and the bow and crossbow look at the same frame's press.
    static constexpr int PlayerController = -10;
    static constexpr int Default = 0;
    static constexpr int WeaponController = Default;
    // Each press starts their reload in their own frame step; the shot the player
    // controller fired on that press saw them not yet reloading.
    static constexpr int BowAnimation = 100;
    static constexpr int CrossbowAnimation = 100;
};
