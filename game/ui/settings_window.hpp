#pragma once
// Switches the sound on and off for the rest of the scene.

#include "engine/audio/audio_source.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"

class SettingsWindow : public engine::Component {
  public:
    engine::Ref<engine::Object> TurnOnSound;    // shown while the sound is on
    engine::Ref<engine::Object> TurnOffSound;   // shown while the sound is off
    engine::Ref<engine::AudioListener> Player;  // found when the window starts

    void SoundOn();
    void SoundOff();

  protected:
    void OnStart() override;
    // The choice is not stored: sound the window switched off comes back with
    // the next scene, whose own set-up decides.
    void OnDestroyed() override;

  private:
    void SetSound(bool on);

    bool muted_ = false;
};
