/*
 * Turns weapon events into one-shot clips. The gun, crossbow and arrow components subscribe to
 * static events when created and unsubscribe when destroyed, so each live one reacts whichever
 * object raised the event. They look up their audio source on creation, and a missing source or
 * clip means silence. CurrentClip lets a reload sound tell whether it is itself still playing.
 */
#include "game/weapons/weapon_sounds.hpp"

#include <algorithm>

#include "engine/core/random.hpp"
#include "game/flow/game_manager.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/limb_arrow_impacts.hpp"
#include "game/weapons/weapon_animations.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "game/weapons/weapon_script.hpp"

namespace {

void FollowTimeScale(engine::AudioSource* source) {
    if (source) source->Pitch = GameManager::TimeScale;
}

void PlayOnce(engine::AudioSource* source, const engine::ClipRef& clip) {
    if (source && clip) source->PlayOneShot(clip);
}

// A reload sound already sounding (the last clip started, the source still
// playing) is not started again; after a shot sound it starts at once.
void PlayReloadUnlessPlaying(engine::AudioSource* source, engine::ClipRef& current,
                             const engine::ClipRef& reload) {
    if (!source) return;
    // Both tests are needed: the source alone could still be busy with a shot, and the clip alone
    // would block a second reload after the first had ended.
    if (source->IsPlaying() && current == reload) return;
    current = reload;
    PlayOnce(source, reload);
}

}  // namespace

void GunSounds::OnCreated() {
    Source = GetComponent<engine::AudioSource>();
    GunAnimation::OnReloadStart.Add(this, &GunSounds::PlayReloadSound);
    WeaponController::WeaponShot.Add(this, &GunSounds::PlayGunShotSound);
}

void GunSounds::OnDestroyed() {
    // The events are static and outlive this component, so each Add needs its matching Remove.
    GunAnimation::OnReloadStart.Remove(this, &GunSounds::PlayReloadSound);
    WeaponController::WeaponShot.Remove(this, &GunSounds::PlayGunShotSound);
}

void GunSounds::OnFrame() {
    FollowTimeScale(Source.Get());
}

void GunSounds::PlayReloadSound() {
    PlayReloadUnlessPlaying(Source.Get(), CurrentClip, ReloadSound);
}

// Uniform over the first ten clips; a shorter list draws over its own length.
void GunSounds::PlayGunShotSound() {
    // With 3 clips the index is 0 to 2; with 14, the last four are never drawn.
    const int choices = std::min(kShotChoices, static_cast<int>(GunShots.size()));
    if (choices == 0) return;
    // Recorded so that a reload beginning during the shot sound is not taken for a repeat of
    // itself.
    CurrentClip = GunShots[static_cast<std::size_t>(engine::Random::Range(0, choices))];
    PlayOnce(Source.Get(), CurrentClip);
}

void CrossbowSounds::OnCreated() {
    Source = GetComponent<engine::AudioSource>();
    // This is WeaponScript's own event; WeaponController raises a separate one, which makes no
    // sound here.
    WeaponScript::WeaponShot.Add(this, &CrossbowSounds::PlayGunShotSound);
}

void CrossbowSounds::OnDestroyed() {
    WeaponScript::WeaponShot.Remove(this, &CrossbowSounds::PlayGunShotSound);
}

void CrossbowSounds::OnFrame() {
    FollowTimeScale(Source.Get());
}

void CrossbowSounds::PlayReloadSound() {
    PlayReloadUnlessPlaying(Source.Get(), CurrentClip, ReloadSound);
}

void CrossbowSounds::PlayGunShotSound() {
    PlayOnce(Source.Get(), ShootSound);
}

void ArrowSounds::OnCreated() {
    Source = GetComponent<engine::AudioSource>();
    ArrowScript::ArrowImpact.Add(this, &ArrowSounds::PlayArrowImpactSound);
    LimbArrowImpacts::OnArrowImpact.Add(this, &ArrowSounds::PlayArrowImpactSound);
}

void ArrowSounds::OnDestroyed() {
    ArrowScript::ArrowImpact.Remove(this, &ArrowSounds::PlayArrowImpactSound);
    LimbArrowImpacts::OnArrowImpact.Remove(this, &ArrowSounds::PlayArrowImpactSound);
}

void ArrowSounds::OnFrame() {
    FollowTimeScale(Source.Get());
}

void ArrowSounds::PlayArrowImpactSound() {
    PlayOnce(Source.Get(), ArrowImpact);
}

// Source is not looked up in code for this component: it has to be set from outside, or the call
// plays nothing.
void WeaponAudio::PlayWeaponShot() {
    PlayOnce(Source.Get(), WeaponShot);
}
