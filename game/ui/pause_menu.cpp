/*
 * Keeps the overlay's visibility in step with the world's pause state, and offers resume and
 * retry.
 */
#include "game/ui/pause_menu.hpp"

void PauseMenu::OnCreated() {
    levels_ = GetObject().GetWorld().FindFirst<LevelManager>();
    GetObject().GetWorld().PauseChanged().Add(this, &PauseMenu::PauseChanged);
    // The event reports changes only, so the present state is applied once by hand, which also
    // hides an overlay authored visible.
    PauseChanged(GetObject().GetWorld().Paused());
}

void PauseMenu::OnDestroyed() {
    GetObject().GetWorld().PauseChanged().Remove(this, &PauseMenu::PauseChanged);
}

void PauseMenu::PauseChanged(bool paused) {
    if (engine::Object* overlay = Overlay.Get()) overlay->SetActive(paused);
}

void PauseMenu::Resume() {
    GetObject().GetWorld().SetPaused(false);
}

// The load, at the end of this frame, ends the pause.
void PauseMenu::Retry() {
    if (LevelManager* levels = levels_.Get()) levels->ReloadLevel();
}
