#pragma once
// The standard enemy: a humanoid whose parts carry EnemyLimb hit detectors and
// whose body is a Ragdoll. It waits in its EnemyStage until the player arrives,
// then runs at the player or stands, draws a gun (or goes for a punch) and
// attacks in a loop driven by its animation clips' events. Hits push the body and
// cost health; below 0 it dies into a ragdoll and reports to its stage. An arrow
// may carry it off (through an ArrowProxy) and pin it where the arrow sticks; a
// slicing arrow cuts it, which it notices by its Animator being gone.
//
// The root object must be a direct child of the stage's object: the stage removes
// enemies by the identity of that object.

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
#include "game/enemies/attack_cycle.hpp"
#include "game/route/enemy_shots.hpp"
#include "game/route/stage_entries.hpp"
#include "game/route/waypoints.hpp"
#include "game/weapons/arrow_script.hpp"

class EnemyLegs;

class EnemyScript : public engine::Component, public StageEnemy, public EnemyShots {
  public:
    // Added to Speed: units per second of scaled time.
    static constexpr float kBaseSpeed = enemy_cycle::kBaseSpeed;
    // A head hit by an arrow pushes from this far below the arrow.
    static constexpr float kHeadPushDrop = 0.8f;
    // Arrow copies are authored for a rig scaled 100 times; the copy undoes it.
    static constexpr float kArrowDummyScale = enemy_cycle::kArrowDummyScale;

    // Set by the scene -------------------------------------------------------
    bool Shooting = false;                  // true draws a gun ("TakeOut"), false punches ("Punch")
    bool Standing = false;                  // never runs; attacks DelayStanding seconds after Run()
    float DelayStanding = 0.0f;             // seconds of scaled time
    float Health = 0.0f;                    // dies when it drops below 0
    float DragDuringSlowMotion = 0.0f;      // kept for data; no behaviour reads it
    float DragLimb = 0.0f;                  // kept for data; no behaviour reads it
    float MassLimb = 0.0f;                  // kept for data; no behaviour reads it
    float Speed = 0.0f;                     // units per second on top of kBaseSpeed
    float Running = 0.0f;                   // kept for data; no behaviour reads it
    float ShootingPeriod = 0.0f;            // seconds of scaled time between shots
    engine::Ref<engine::Object> GunObject;  // hidden until drawn
    engine::Ref<engine::Object> MuzzleFlash;
    std::vector<engine::ClipRef> GunSound;               // one at random per shot
    std::vector<engine::ClipRef> HitSound;               // one at random per hit
    engine::ClipRef ReloadSound;                         // when the gun is drawn
    engine::Ref<engine::ParticleEffect> Particle;        // damage effect, moved to the limb hit
    engine::Ref<engine::Object> ExplosionCenter;         // centre of pushes without an arrow
    engine::TemplateRef ArrowProxy;                      // carrier while an arrow takes the enemy
    engine::TemplateRef ArrowDummy;                      // copy of an arrow left in a limb
    engine::Ref<engine::Object> EnemyBodyForStuckArrow;  // kept for data; no behaviour reads it
    bool ArrowAsBullet = false;  // arrows hurt it like bullets and never carry it off
    float ExplosionRadius = 0.0f;
    float ExplosionForce = 0.0f;
    bool Sliceable = false;
    float PlayerRadius = 0.0f;  // a running sliceable enemy attacks closer than this
    engine::Ref<EnemyLegs> Legs;
    bool ArrowSoundPlayed = false;  // kept for data; no behaviour reads it

    // Working state (public for partners to read; no file sets it) -----------
    bool isRunning = false;
    bool isAttacking = false;
    bool Dead = false;  // set at death, never cleared
    engine::Ref<EnemyStage> Stage;
    engine::Ref<engine::Object> Player;  // given by the stage when the player arrives
    engine::Ref<engine::Object> Arrow;   // the arrow that last hit a limb
    engine::Ref<engine::Animator> EnemyAnimator;
    engine::Ref<engine::AudioSource> Source;
    engine::Ref<engine::Ragdoll> Ragdoll;
    std::vector<engine::Ref<engine::RigidBody>> Limbs;  // pushed on every hit
    engine::Ref<engine::ParticleEffect> MuzzleFlashParticle;
    engine::Ref<engine::Object> ArrowParent;  // the proxy instance while carried
    engine::Ref<engine::Object> ArrowLimb;    // the limb the arrow carries it by
    bool FollowingArrow = false;
    bool HasBeenSliced = false;
    std::vector<engine::Ref<engine::RigidBody>> SlicedLimbs;  // all bodies at the cut

    // StageEnemy: the stage wakes the enemy, then hands it the player. A stage
    // without a player controller hands none: the object tagged "Player" serves.
    void Run() override;
    void SetPlayer(engine::Ref<engine::Object> player) override;

    // One hit. Does not test Dead: a hit that leaves Health below 0 repeats the
    // death steps, the stage report included.
    void UpdateHealth(float Damage, engine::Object* arrow, bool Head, bool AsBullet);
    void TakeOutGun();
    void CreateArrowProxy(engine::Object& limb);
    void CreateArrowDummy(engine::Object& limb, engine::Object& arrow);
    // Limp at the end of a carry: the arrow stuck, or it was switched off first.
    void ArrowStuck();
    // The carrying arrow was fired again: the proxy stays where it is and the body
    // falls limp from wherever it hung.
    void LetGoOfArrow();
    // Where the carrying limb goes while an arrow at `arrow` carries the body.
    engine::Vec3 CarriedTo(engine::Vec3 arrow) const;
    void ShowDamageParticle(engine::Object& LimbTransform);
    void PlayHitSound();

    // The attack cycle, called by the animation clips' events.
    void Attack();
    void Shoot();
    void HasShot();
    void ShowGun();
    void ShootParticle();

  protected:
    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;

  private:
    engine::Routine TakeOutDelayed();
    engine::Routine ShootDelayed();
    // The Animator while it is there to drive; gone once a cut or a conversion
    // asked for its destruction.
    engine::Animator* LiveAnimator() const;
    void CollectLimbs();
    void Pursue();
    void Die(bool AsBullet);
    void Cut();
    engine::Vec3 PushCentre(const engine::Object* arrow, bool Head) const;
    void Push(const std::vector<engine::Ref<engine::RigidBody>>& bodies, engine::Vec3 centre);

    engine::Ref<ArrowScript> carrying_;  // Arrow's script while it carries the body
    uint32_t carried_flight_ = 0;
    float carry_floor_ = 0.0f;  // the proxy's lowest height while carried: where it started
};

// Joins loose leg parts to the pelvis after a cut.
class EnemyLegs : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Object>> Legs;
    engine::Ref<engine::RigidBody> Pelvis;

    // A character joint on every leg that still exists, connected to Pelvis.
    void AddJoints();
};

// Plays a reload sound when an animation clip asks.
class EnemySounds : public engine::Component {
  public:
    engine::ClipRef ReloadSound;
    engine::Ref<engine::AudioSource> Source;

    void PlayerReloadSound();
};
