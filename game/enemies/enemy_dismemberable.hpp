#pragma once
// The dismemberable enemy: instead of damage per limb it loses limbs. Its arms,
// legs and head are separate meshes, each with a loose copy (a dummy) hidden
// inside the body; a limb that has taken AmountOfHits bullets is hidden, its
// dummy released and thrown off, blood sprays and the body shakes. Without the
// right arm it drops its gun, without a leg it stumbles, without both it crawls,
// without the head it dies. Only the torso takes damage. A barrel tears every
// limb off at once.
//
// EnemyDismemberable is the behaviour (approach, attack, health, death),
// EnemyDismemberment the removal of limbs, both on the enemy's root, which is a
// direct child of its stage's object. ShootableLimbScript sits on each part that
// bullets touch and counts its hits.

#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object_template.hpp"
#include "engine/core/routine.hpp"
#include "engine/kits/ragdoll.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_effect.hpp"
#include "game/enemies/enemy_member.hpp"
#include "game/route/stage_entries.hpp"
#include "game/route/waypoints.hpp"

class EnemyDismemberment;

class EnemyDismemberable : public engine::Component, public StageDismemberable {
  public:
    // Raised at the moment of each of its shots. Nothing listens: this kind of
    // enemy does not hurt the player.
    static inline engine::Event<> OnEnemyShot;

    bool Shooting = false;        // true draws a gun ("TakeOut"), false punches ("Punch")
    bool Standing = false;        // never runs; attacks DelayStanding seconds after Run()
    bool Zombie = false;          // no gun: no muzzle flash, nothing to drop
    float DelayStanding = 0.0f;   // seconds of scaled time
    float Health = 0.0f;          // the torso's; dies when it drops below 0
    float Speed = 0.0f;           // units per second on top of the base speed
    float ShootingPeriod = 0.0f;  // seconds of scaled time between shots
    bool isRunning = false;
    bool isAttacking = false;
    bool Dead = false;  // set at death, never cleared
    engine::Ref<EnemyStage> Stage;
    engine::Ref<engine::Object> Player;  // given by the stage when the player arrives
    engine::Ref<engine::Animator> EnemyAnimator;
    engine::Ref<engine::AudioSource> Source;
    engine::Ref<engine::Ragdoll> Ragdoll;
    engine::Ref<engine::Object> GunObject;
    engine::Ref<engine::Object> MuzzleFlash;
    engine::Ref<engine::ParticleEffect> MuzzleFlashParticle;
    std::vector<engine::ClipRef> GunSound;  // one at random per shot
    std::vector<engine::ClipRef> HitSound;  // one at random per hit
    engine::ClipRef ReloadSound;
    engine::Ref<engine::ParticleEffect> Particle;  // damage effect
    engine::Ref<engine::Object> ExplosionCenter;   // kept for data; no behaviour reads it
    float PlayerRadius = 0.0f;                     // a running enemy attacks closer than this
    bool TurnOnSlowMotionWhenDie = false;          // Died() starts a slow motion
    float SlowMotionScale = 0.0f;
    float TimeToSlowDown = 0.0f;      // seconds
    float SlowMotionDuration = 0.0f;  // seconds

    // StageDismemberable: the stage wakes the enemy, then hands it the player. A
    // stage without a player controller hands none: the object tagged "Player" serves.
    void Run() override;
    void SetPlayer(engine::Ref<engine::Object> player) override;

    // A torso hit. Does not test Dead: a later lethal hit repeats the death steps.
    void UpdateHealth(float Damage);
    void TakeOutGun();
    void StopShooting();  // the right arm is off
    void Crawl();
    void Jump();
    void Died();  // the head is off
    void PlayHitSound();
    void ShowDamageParticle(engine::Ref<engine::Object> LimbTransform);

    // The attack cycle, called by the animation clips' events.
    void Attack();
    void Shoot();
    void HasShot();
    void ShowGun();
    void ShootParticle();

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    engine::Routine TakeOutDelayed();
    engine::Routine ShootDelayed();
    engine::Animator* LiveAnimator() const;
    void Remove();
};

class EnemyDismemberment : public engine::Component {
  public:
    // Every released dummy is thrown with this force, centred on itself.
    static constexpr float kDummyForce = 7000.0f;
    static constexpr float kDummyRadius = 5.0f;
    // The shake reaches every part of the body.
    static constexpr float kShakeRadius = 1000.0f;

    engine::Ref<engine::Object> RightArm, LeftArm, RightLeg, LeftLeg, Head;  // the meshes
    engine::Ref<engine::Object> RightArmDummy, LeftArmDummy, RightLegDummy, LeftLegDummy,
        HeadDummy;                                        // loose copies, inactive until released
    engine::Ref<engine::Object> HeadPiecesDummy;          // optional: the head in pieces
    engine::Ref<engine::Object> Ragdoll;                  // root of the body's rigid bodies
    std::vector<engine::Ref<engine::RigidBody>> Members;  // shaken when a limb comes off
    engine::TemplateRef BlodoParticle;                    // blood
    engine::Ref<EnemyDismemberable> Enemy;
    float RipForce = 0.0f;
    int32_t minus_legs = 0;  // legs lost; the head counts too
    bool dead = false;       // the head is off: nothing more comes off
    bool explosion = false;  // the removal came from a barrel: no crawling
    bool RightArmOff = false;
    int32_t AmountOfHits = 0;  // bullets a limb takes before it comes off
    float HeadExplosionForce = 0.0f;
    engine::Ref<engine::Object> HeadTransform;  // the head's shootable part

    void ShootOffMemeber(EnemyMember Member, engine::Object* MemberTransform);
    // A barrel: every limb, the head last; no crawling follows.
    void ShootOffAllMembers();

  protected:
    void OnCreated() override;

  private:
    void ReleaseLimb(engine::Object* mesh, engine::Object* dummy);
    void ReleaseHead(engine::Object* MemberTransform);
    void Bleed(engine::Vec3 position);
    // The shake of the whole body from where a limb came off.
    void HitBody(engine::Object& ShotOffMember);
};

class ShootableLimbScript : public engine::Component {
  public:
    // Every bullet on the torso costs this much, whatever the bullet's damage.
    static constexpr float kTorsoDamage = 50.0f;

    EnemyMember Type = EnemyMember::head;
    engine::Ref<EnemyDismemberment> Dismemberment;
    engine::Ref<EnemyDismemberable> Enemy;
    int32_t hits = 0;

  protected:
    void OnCreated() override;
    void OnContact(const engine::Contact& contact) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
