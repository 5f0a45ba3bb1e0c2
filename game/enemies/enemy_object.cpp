/*
 * Moves an enemy through its attack cycle by changing animator state. Run starts the approach or,
 * for a standing enemy, a delayed weapon draw; Shoot begins a shot and HasShot queues the next
 * one. Separately, CreateArrowProxy hangs the body on a proxy and ArrowStuck lets it go limp.
 */
#include "game/enemies/enemy_object.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "game/enemies/attack_cycle.hpp"
#include "game/weapons/weapon_controller.hpp"

void EnemyObject::OnCreated() {
    PlayerWeapon = engine::FindFirst<WeaponController>();
    Stage = GetObject().GetComponentInParent<EnemyStage>();
    Ragdoll = GetObject().GetComponent<engine::Ragdoll>();
}

void EnemyObject::OnStart() {
    WeaponController::ToggleArrow.Add(this, &EnemyObject::ChangeArrowDummy);
    listening_ = true;
}

// Destroyed before OnStart, the enemy was never subscribed, so there is nothing to remove.
void EnemyObject::OnDestroyed() {
    if (listening_) WeaponController::ToggleArrow.Remove(this, &EnemyObject::ChangeArrowDummy);
}

void EnemyObject::Run() {
    if (Standing) {
        StartRoutine(TakeOutDelayed());
        return;
    }
    if (engine::Animator* animator = enemy_cycle::Live(EnemyAnimator))
        enemy_cycle::StartRunning(*animator);
    // Set even without a live animator, whereas TakeOutGun then returns early and leaves the flag
    // alone.
    isRunning = true;
}

engine::Routine EnemyObject::TakeOutDelayed() {
    co_await engine::WaitSeconds{DelayStanding};
    TakeOutGun();
}

void EnemyObject::TakeOutGun() {
    engine::Animator* animator = enemy_cycle::Live(EnemyAnimator);
    if (!animator) return;
    enemy_cycle::DrawWeapon(*animator, Shooting);
    isRunning = false;
}

void EnemyObject::Attack() {
    isRunning = false;
    isAttacking = true;
}

void EnemyObject::Shoot() {
    if (engine::Animator* animator = enemy_cycle::Live(EnemyAnimator))
        enemy_cycle::StartShot(*animator);
}

void EnemyObject::HasShot() {
    if (!HasBeenSliced) StartRoutine(ShootDelayed());
}

engine::Routine EnemyObject::ShootDelayed() {
    // The wait counts from the HasShot call: with ShootingPeriod 2, the repeat comes 2 scaled
    // seconds after it. The animator is looked up afterwards because it may go meanwhile.
    co_await engine::WaitSeconds{ShootingPeriod};
    if (engine::Animator* animator = enemy_cycle::Live(EnemyAnimator))
        enemy_cycle::RepeatShot(*animator);
}

void EnemyObject::ShowGun() {
    if (Weapon) Weapon->SetActive(true);
}

void EnemyObject::CreateArrowProxy(engine::Object& limb) {
    if (!ArrowProxy) return;
    FollowingArrow = true;
    // Outside any stage, the enemy's own parent stands in.
    engine::Object* stage_object = Stage ? &Stage->GetObject() : GetObject().Parent();
    ArrowParent = enemy_cycle::CarryBy(*ArrowProxy, GetObject(), stage_object, limb);
    ArrowLimb = &limb;
}

void EnemyObject::CreateArrowDummy(engine::Object& Limb, engine::Object& Arrow) {
    if (ArrowDummy) enemy_cycle::LeaveArrowCopy(*ArrowDummy, Limb, Arrow);
}

// FollowingArrow, ArrowParent and ArrowLimb keep their values here.
void EnemyObject::ArrowStuck() {
    if (engine::Ragdoll* ragdoll = Ragdoll.Get()) {
        ragdoll->Disconnect();
        ragdoll->EnterRagdollMode();
    }
}
