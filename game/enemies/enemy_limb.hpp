#pragma once
// Hit detectors on an enemy's body parts. A limb has a rigid body with a solid
// collider that bullets touch and a trigger volume that arrows enter; it turns
// each hit into damage on its EnemyScript, head shots and score events, arrow
// copies, or an arrow that carries the whole enemy off and pins it where it
// sticks. EnemyStats is the enemy's larger trigger: it lets bullets hurt a
// running or attacking enemy and stops the enemy when it reaches the player.

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/bullet_script.hpp"
#include "game/weapons/limb_arrow_impacts.hpp"

class EnemyScript;

class EnemyLimb : public engine::Component, public LimbArrowImpacts {
  public:
    // A head bullet costs this many times the bullet's damage on top of the hit itself.
    static constexpr float kHeadshotMultiplier = 10.0f;
    // A carrying arrow's damage: kills any enemy with less health left.
    static constexpr float kCarryDamage = 1000.0f;
    // An arrow that acts as a bullet in the head adds this much.
    static constexpr float kHeadArrowDamage = 10000.0f;
    // Push radius of every hit after an arrow acted as a bullet.
    static constexpr float kArrowPushRadius = 20.0f;

    static inline engine::Event<> OnHeadshot;
    static inline engine::Event<> OnLimbHit;
    // Every bullet or arrow that strikes a limb of a living enemy, scoring or not;
    // true for the head. For the hit marker: it changes no rule.
    static inline engine::Event<bool> OnStruck;

    engine::Ref<EnemyScript> EnemyObject;  // every hit goes to it
    bool Head = false;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<EnemyScript> Enemy;                   // kept for data; no behaviour reads it
    engine::Ref<engine::Object> Stage;                // kept for data; no behaviour reads it
    engine::Ref<engine::Object> ArrowTransform;       // the arrow that hit this limb
    engine::Ref<engine::Object> ArrowObject;          // the same arrow's object
    engine::Ref<ArrowScript> Arrow;                   // the same arrow's component
    engine::Ref<engine::Object> ArrowProxyTransform;  // kept for data; no behaviour reads it
    bool following_arrow = false;
    bool stuck = false;  // pinned where the carrying arrow stuck
    bool Torso = false;  // a carrying arrow on the torso goes to TorsoProxy
    engine::Ref<EnemyLimb> TorsoProxy;
    engine::Ref<BulletScript> bullet;  // the bullet that last hit this limb
    engine::Ref<ArrowScript> arrow;    // kept for data; no behaviour reads it

    void GetHitByBullet(engine::Object& other);
    // An arrow that carries the enemy off by this limb.
    void GetHitByArrow(engine::Object& other);
    // An arrow that hurts like a bullet and stays in this limb as a copy.
    void GetHitByArrowAsBullet(engine::Object& other);
    // The carrying arrow has been fired again: the limb falls free.
    void LetGo();

  protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnContact(const engine::Contact& contact) override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void TakeArrow(engine::Object& other);
    void Pin();

    uint32_t arrow_flight_ = 0;  // the flight of Arrow that took the limb
};

class EnemyStats : public engine::Component {
  public:
    engine::Ref<EnemyScript> EnemyObject;  // found among the parents at start

  protected:
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
