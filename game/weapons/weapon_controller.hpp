#pragma once
// The player's gun hand: equips a WeaponSO (its model under the scene's model
// container, its firing parameters, a pool of ready-made projectiles), fires
// single shots on request and automatic fire at the weapon's rate. Shots go along
// the controller's own forward axis, copied to the muzzle before each shot.

#include <cstdint>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/object_template.hpp"
#include "engine/render/particle_effect.hpp"
#include "game/flow/game_status.hpp"
#include "game/weapons/weapon_animations.hpp"
#include "game/weapons/weapon_definitions.hpp"

class GameManager;

// Markers: the scene's single parent of equipped models, and its muzzle flash.
class ModelContainer : public engine::Component {};
class MuzzleFlash : public engine::Component {};

class WeaponController : public engine::Component {
  public:
    static inline engine::Event<> WeaponShot;  // every projectile, before it is placed
    static inline engine::Event<engine::TemplateRef> ToggleArrow;

    // Set by the scene -------------------------------------------------------
    // Also working state: Shooting and AutomaticShooting follow the fire, and
    // Automatic is the equipped weapon's from its equipping on.
    bool Shooting = false;
    bool AutomaticShooting = false;
    bool Automatic = false;
    engine::Ref<engine::Object> Magazine;
    WeaponRef DefaultWeapon;  // equipped when the scene starts

    // Working state (public for partners to read; no file sets it) -----------
    engine::Ref<engine::Object> ModelContainer;
    engine::Ref<engine::Object> MuzzleFlash;
    engine::Ref<engine::Object> CurrentWeaponObject;
    // The projectile pool; entries are only ever appended, over every weapon equipped.
    std::vector<engine::Ref<engine::Object>> Bullets;
    engine::Ref<WeaponDummyScript> WeaponDummy;
    int32_t current_index = 0;  // the slot the next pooled shot fires
    int32_t lower_index = 0;    // the slot the next pooled shot recycles
    float BulletsPerMinute = 0.0f;
    float AmmoSpeed = 0.0f;
    int32_t AmmoPool = 0;
    engine::Ref<engine::Object> Muzzle;
    engine::TemplateRef Ammo;
    engine::Ref<engine::Animator> WeaponAnimator;
    engine::Ref<CrossbowAnimation> Crossbow;
    engine::Ref<BowAnimation> Bow;
    engine::Ref<engine::ParticleEffect> MuzzleFlashParticle;
    engine::Ref<engine::Object> CurrentArrow;
    engine::Ref<engine::Animator> HandAnimator;
    float bullet_period = 0.0f;  // seconds between automatic shots
    float time_passed = 0.0f;    // game time since the last timed automatic shot
    bool first_shot = false;
    engine::Ref<GameManager> Game;

    const WeaponRef& CurrentWeapon() const { return current_weapon_; }

    void ChangeCurrentWeapon(WeaponRef weapon);
    // The direction is not used: shots follow the controller's forward axis.
    void Shoot(engine::Vec3 WeaponDirection);
    void ShootAuto();
    // The finger that held automatic fire is lifted. A touch that began and ended
    // within one frame has had no frame of automatic fire: it fires its opening
    // shot here, so a quick tap is never lost.
    void ReleaseAutomatic();
    void StopShooting();
    void Run();
    void Idle();
    void HandThrew();
    void SpawnAmmo();

  protected:
    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void EnsureMagazine();
    void AimMuzzle();
    void ShootBullet();
    void ShootArrow();
    void ShowMuzzleFlash();
    void ReadModel(engine::Object& model);
    void GameStatusChanged(GameStatus status);

    WeaponRef current_weapon_;
};
