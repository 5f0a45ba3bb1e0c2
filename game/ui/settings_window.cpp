#include "game/ui/settings_window.hpp"

#include "engine/audio/audio_system.hpp"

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

void SettingsWindow::SetSound(bool on) {
    // A disabled listener component only stops following the camera; the
    // listener's enabled flag of the audio system is what silences everything.
    if (engine::AudioListener* listener = Player.Get()) listener->SetEnabled(on);
    GetObject().GetWorld().System<engine::AudioSystem>().SetListenerEnabled(on);
    muted_ = !on;
}

void SettingsWindow::OnDestroyed() {
    if (muted_) GetObject().GetWorld().System<engine::AudioSystem>().SetListenerEnabled(true);
}
