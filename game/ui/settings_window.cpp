#include "game/ui/settings_window.hpp"

namespace {

void Show(const engine::Ref<engine::Object>& object, bool shown) {
    if (engine::Object* target = object.Get()) target->SetActive(shown);
}

}  // namespace

void SettingsWindow::OnStart() {
    Player = GetObject().GetWorld().FindFirst<engine::AudioListener>();
    Show(TurnOffSound, false);
}

void SettingsWindow::SoundOn() {
    Show(TurnOnSound, true);
    Show(TurnOffSound, false);
    SetSound(true);
}

void SettingsWindow::SoundOff() {
    Show(TurnOnSound, false);
    Show(TurnOffSound, true);
    SetSound(false);
}

// The scene's listener is switched with the sound, as the window has always done;
// the sound switch alone is what silences everything.
void SettingsWindow::SetSound(bool on) {
    if (engine::AudioListener* listener = Player.Get()) listener->SetEnabled(on);
    engine::AudioListener::SetAudioEnabled(on);
    muted_ = !on;
}

void SettingsWindow::OnDestroyed() {
    if (muted_) engine::AudioListener::SetAudioEnabled(true);
}
