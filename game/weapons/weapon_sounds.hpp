#pragma once
// The weapons' sounds, each played once on top of whatever the component's own
// audio source plays. GunSounds, CrossbowSounds and ArrowSounds keep their
// source's pitch at GameManager::TimeScale every frame.

#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

class GunSounds : public engine::Component {
  public:
    static constexpr int kShotChoices = 10;  // shots pick from the first ten clips

    engine::ClipRef ReloadSound;
    // Should hold ten clips. With fewer a shot picks among those there are; with
    // none it plays nothing.
    std::vector<engine::ClipRef> GunShots;
    engine::Ref<engine::AudioSource> Source;
    engine::ClipRef CurrentClip;  // the clip this component started last

  protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void PlayReloadSound();
    void PlayGunShotSound();
};

class CrossbowSounds : public engine::Component {
  public:
    engine::ClipRef ReloadSound;
    engine::ClipRef ShootSound;
    engine::Ref<engine::AudioSource> Source;
    engine::ClipRef CurrentClip;  // set only by PlayReloadSound

    // No code calls it; scene content (an animation event) may.
    void PlayReloadSound();

  protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void PlayGunShotSound();
};

class ArrowSounds : public engine::Component {
  public:
    engine::ClipRef ArrowImpact;
    engine::Ref<engine::AudioSource> Source;
    engine::ClipRef CurrentClip;  // kept for content; no behaviour uses it

  protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void PlayArrowImpactSound();
};

// One shot clip for scene content (an animation event); no code calls it.
class WeaponAudio : public engine::Component {
  public:
    engine::ClipRef WeaponShot;
    engine::Ref<engine::AudioSource> Source;

    void PlayWeaponShot();
};
