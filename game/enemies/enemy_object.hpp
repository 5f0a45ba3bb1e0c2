#pragma once
// A reduced standard enemy: the same approach, attack cycle and arrow carrying,
// but no health, no hit handling and no frame update. The stage does not wake it
// and no limb calls it: its animation clips drive it. The copy of an arrow it
// keeps in a limb follows the player's weapon: every equip of a weapon with an
// arrow copy hands that copy to it.

#include "engine/animation/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object_template.hpp"
#include "engine/core/routine.hpp"
#include "engine/kits/ragdoll.hpp"
#include "game/route/waypoints.hpp"

class WeaponController;

class EnemyObject : public engine::Component {
  public:
    engine::Ref<engine::Animator> EnemyAnimator;  // set in the scene
    engine::TemplateRef ArrowDummy;               // replaced by each equip that has one
    engine::Ref<engine::Object> ArrowParent;      // the proxy instance while carried
    engine::TemplateRef ArrowProxy;
    engine::Ref<engine::Object> Weapon;  // its gun, shown by ShowGun
    engine::Ref<engine::Object> ArrowLimb;
    engine::Ref<WeaponController> PlayerWeapon;  // kept for data; no behaviour reads it
    engine::Ref<engine::Ragdoll> Ragdoll;
    engine::Ref<EnemyStage> Stage;
    bool FollowingArrow = false;
    bool Standing = false;
    bool isRunning = false;
    bool isAttacking = false;
    bool isStanding = false;  // kept for data; no behaviour reads it
    bool Shooting = false;
    bool HasBeenSliced = false;  // never set; HasShot tests it
    float DelayStanding = 0.0f;  // seconds of scaled time
    float ShootingPeriod = 0.0f;

    void Run();
    void TakeOutGun();
    void Attack();
    void Shoot();
    void HasShot();
    void ShowGun();
    void ShootParticle() {}
    void ShowDamageParticle(engine::Ref<engine::Object>) {}
    void CreateArrowProxy(engine::Object& limb);
    void CreateArrowDummy(engine::Object& Limb, engine::Object& Arrow);
    void ArrowStuck();
    // Handler of WeaponController::ToggleArrow.
    void ChangeArrowDummy(engine::TemplateRef dummy) { ArrowDummy = std::move(dummy); }

  protected:
    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

  private:
    engine::Routine TakeOutDelayed();
    engine::Routine ShootDelayed();

    bool listening_ = false;
};
