/*
 * Runs the reload cycles of the bow and the crossbow from screen presses. A press while Reloading
 * is false hides the arrow, plays the shot and starts a Reload routine, which shows the arrow
 * after WaitForReload. The bow then counts Reloading down by time, while the crossbow ties it to
 * its playing clip.
 */
#include "game/weapons/reload_animations.hpp"

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/input/pointer.hpp"

namespace {

bool Pressed(const engine::Component& component) {
    return engine::PointerInput::Of(component.GetObject().GetWorld()).Down();
}

void Show(const engine::Ref<engine::Object>& part, bool shown) {
    if (part) part->SetActive(shown);
}

}  // namespace

void BowAnimation::OnStart() {
    Reloading = false;
}

// A press during the wait before the reload fires again and starts a further
// routine; each one sets Reloading when its own wait ends.
void BowAnimation::OnFrame() {
    if (Pressed(*this) && !Reloading) {
        Show(ArrowDummy, false);
        if (Bow) {
            Bow->SetBool("Shoot", true);
            Bow->SetBool("Reload", false);
        }
        StartRoutine(Reload());
    }
    if (!Reloading) return;
    time_since_reload += engine::Time::DeltaTime();
    if (time_since_reload > kReloadingSeconds) {
        time_since_reload = 0.0f;
        Reloading = false;
    }
}

// Reloading stays false until the wait ends, so OnFrame starts counting its 0.15 s only from
// there.
engine::Routine BowAnimation::Reload() {
    co_await engine::WaitSeconds{WaitForReload};
    if (Bow) {
        Bow->SetBool("Reload", true);
        Bow->SetBool("Shoot", false);
    }
    Reloading = true;
    Show(ArrowDummy, true);
    co_await engine::NextFrame{};
}

void BowReloadAnimation::OnCreated() {
    Bow = GetObject().GetComponentInParent<BowAnimation>();
}

void BowReloadAnimation::HasReloaded() {
    if (Bow) Bow->Reloading = false;
}

// A crossbow reloads once when it appears.
void CrossbowAnimation::OnStart() {
    // The routine sets Reloading before its first wait, so presses are ignored from the start
    // while the clip plays.
    StartRoutine(Reload());
}

void CrossbowAnimation::OnFrame() {
    if (Pressed(*this) && !Reloading) {
        Show(ArrowDummy, false);
        if (Crossbow) Crossbow->Play("Shoot");
        StartRoutine(Reload());  // plays "Reload" at once, within this frame
    }
    // This must follow the press handling: a reload begun above is already playing and keeps
    // Reloading set.
    if (!ReloadClipPlaying()) {
        Reloading = false;
        OnReloadEnded.Raise();
    }
}

bool CrossbowAnimation::ReloadClipPlaying() const {
    // Without a Crossbow this is false, so Reloading is cleared in the same frame.
    return Crossbow && Crossbow->IsPlaying("Reload");
}

engine::Routine CrossbowAnimation::Reload() {
    if (Crossbow) Crossbow->Play("Reload");
    OnReloadStarted.Raise();
    Reloading = true;
    co_await engine::WaitSeconds{WaitForReload};
    Show(ArrowDummy, true);
    co_await engine::NextFrame{};
}
