#pragma once
// A firing component configured on one weapon's scene object, for scene content
// (nothing in code calls its firing operations). It fires by the weapon
// controller's rules (firing_rules.hpp) but chooses the path by its Arrow and
// Disc flags, takes its pool from the children of a magazine object filled by
// MagazineScript, drives "shoot", "idle" and "run" on the weapon's animator and
// raises its own WeaponShot.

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

class MagazineScript;

class WeaponScript : public engine::Component {
  public:
    static inline engine::Event<> WeaponShot;  // every projectile, before it is placed

    engine::Ref<WeaponDummyScript> WeaponDummy;  // kept for content; no behaviour reads it
    engine::Ref<engine::Object> Magazine;        // its children form the pool
    engine::Ref<MagazineScript> MagScript;       // its Bullet is also the arrow or disc
    engine::Ref<engine::Object> Muzzle;
    engine::Ref<engine::Object> MuzzleFlash;
    engine::Ref<engine::Animator> WeaponAnimator;  // "shoot", "idle", "run"
    engine::Ref<engine::Animator> HandAnimator;    // "Throw", "Idle"
    engine::Ref<CrossbowAnimation> Crossbow;
    engine::Ref<BowAnimation> Bow;
    float BulletsPerMinute = 0.0f;
    float BulletSpeed = 0.0f;   // pooled launch speed, units per second
    int32_t ActiveBullets = 0;  // P of the recycling rule
    bool Automatic = false;     // kept for content; no behaviour reads it
    bool Burst = false;         // kept for content; no behaviour reads it
    bool Arrow = false;         // new arrows, subject to the crossbow's and bow's reload
    bool Disc = false;          // discs, when Arrow is not set
    float ArrowSpeed = 0.0f;
    bool Shooting = false;
    int32_t current_index = 0;
    int32_t lower_index = 0;
    std::vector<engine::Ref<engine::Object>> Bullets;
    engine::Ref<engine::ParticleEffect> MuzzleFlashParticle;
    engine::Ref<engine::Object> CurrentArrow;
    bool AutomaticShooting = false;
    float bullet_period = 0.0f;
    float time_passed = 0.0f;
    bool first_shot = false;

    // Appends every child of Magazine, in child order, to the pool.
    void AddBullets();
    // The direction is not used: shots follow the component's forward axis.
    void Shoot(engine::Vec3 WeaponDirection);
    void ShootAuto();
    void StopShooting();
    void Run();
    void Idle();
    void HandThrew();

  protected:
    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void AimMuzzle();
    void ShootBullet();
    void ShootArrow();
    void GameStatusChanged(GameStatus status);
};

// On the magazine object: fills it with Size - 1 switched-off copies of Bullet
// when the scene starts and hands them to the scene's WeaponScript.
class MagazineScript : public engine::Component {
  public:
    engine::TemplateRef Bullet;
    engine::Ref<WeaponScript> Weapon;
    int32_t Size = 0;  // Size - 1 copies are made

  protected:
    void OnStart() override;
};
