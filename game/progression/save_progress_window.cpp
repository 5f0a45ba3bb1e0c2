/*
 * Fills in the end-of-level window from the state of WeaponUnlocking and passes the player's
 * answer back to it. OnCreated finds the partners once, and later calls test each reference, so a
 * missing widget or partner only drops its own part. ShowButton picks between three states:
 * nothing to offer, bar still filling, bar full. TakeWeapon and RejectWeapon then lead on to the
 * next level.
 */
#include "game/progression/save_progress_window.hpp"

#include <cmath>

#include "engine/core/object.hpp"
#include "game/services/ad_mediation_manager.hpp"

namespace {

void SetShown(const engine::Ref<engine::Object>& object, bool shown) {
    if (engine::Object* target = object.Get()) target->SetActive(shown);
}

}  // namespace

void SaveProgressWindow::OnCreated() {
    engine::World& world = GetObject().GetWorld();
    Preview = world.FindFirst<ModelPreview>();
    Weapons = world.FindFirst<WeaponUnlocking>();
    Levels = world.FindFirst<LevelManager>();
}

std::string SaveProgressWindow::PercentText(float percent) {
    // A NaN or infinity is treated as 0, because converting it to long long would be undefined. So
    // 66.4 gives "66%", while 0.4 and NaN both give "%". A small negative value rounds to -0.0,
    // which also equals 0.0 and prints no digit.
    double rounded = std::isfinite(percent) ? std::round(static_cast<double>(percent)) : 0.0;
    std::string digits = rounded == 0.0 ? "" : std::to_string(static_cast<long long>(rounded));
    return digits + "%";
}

void SaveProgressWindow::ShowButton() {
    WeaponUnlocking* weapons = Weapons.Get();
    WeaponRef offered = weapons ? weapons->CurrentWeapon() : WeaponRef();
    // Also covers a missing WeaponUnlocking, which leaves `offered` empty; below this block
    // `weapons` is therefore known to be non-null.
    if (!offered) {
        SetShown(GunPreview, false);
        SetShown(NextButton, true);
        SetShown(TakeButton, false);
        SetShown(Progress, false);
        SetShown(Sun, false);
        if (engine::Text* text = Percentage.Get()) text->SetEnabled(false);
        return;
    }
    SetShown(Progress, true);
    if (ModelPreview* preview = Preview.Get()) {
        preview->TurnOn();
        preview->ChangeWeapon(offered);
    }
    float fill = weapons->CurrentPercentage / 100.0f;
    if (engine::Image* bar = ProgressBar.Get()) {
        bar->SetFillAmount(fill);
        // The text uses the clamped fill, so bar and number agree even when the percentage lies
        // outside 0 to 100.
        fill = bar->ClampedFillAmount();
    }
    if (engine::Text* text = Percentage.Get()) text->Content = PercentText(fill * 100.0f);
    const bool full = weapons->CurrentPercentage > 99.0f;
    SetShown(NextButton, !full);
    SetShown(TakeButton, full);
    if (full) StartRoutine(ShowButtonDelayed());
    SetShown(Sun, full);
    SetShown(GunPreview, true);
}

engine::Routine SaveProgressWindow::ShowButtonDelayed() {
    co_await engine::WaitSeconds{Delay};
    SetShown(RejectButton, true);
    co_await engine::NextFrame{};
}

void SaveProgressWindow::TakeWeapon() {
    if (Ad::AdMediationManager* ads = Ad::AdMediationManager::Instance.Get())
        ads->ShowRewardedVideo();
    // The weapon must be stored before the level loads, since the next scene rebuilds its weapon
    // lists from the store.
    if (WeaponUnlocking* weapons = Weapons.Get()) weapons->TakeWeapon();
    if (LevelManager* levels = Levels.Get()) levels->LoadNextLevel();
}

void SaveProgressWindow::RejectWeapon() {
    // No LoadNextLevel here: Reject already calls it, and a second call would ask for the load
    // twice.
    if (WeaponUnlocking* weapons = Weapons.Get()) weapons->Reject();
}
