#include "game/weapons/firing_rules.hpp"

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/bullet_script.hpp"

namespace firing {
namespace {

bool InPool(const PoolShot& pool, int32_t slot) {
    return slot >= 0 && slot < static_cast<int32_t>(pool.bullets.size());
}

// Switched off (cancelling a pending switch-off), kinematic, back at the muzzle.
// A slot outside the list (only after a mid-scene weapon change) recycles nothing.
void Recycle(const PoolShot& pool, int32_t slot, const engine::Transform& muzzle) {
    if (!InPool(pool, slot)) return;
    engine::Object* projectile = pool.bullets[slot].Get();
    if (!projectile) return;
    projectile->SetActive(false);
    if (auto* body = projectile->GetComponent<engine::RigidBody>()) body->IsKinematic = true;
    projectile->transform.SetRotation(muzzle.Rotation());
    projectile->transform.SetPosition(muzzle.Position());
}

void Fire(const PoolShot& pool, int32_t slot, const engine::Transform& muzzle) {
    engine::Object* projectile = pool.bullets[slot].Get();
    if (!projectile) return;
    projectile->SetActive(true);
    if (auto* arrow = projectile->GetComponent<ArrowScript>()) arrow->Rearm();
    projectile->transform.SetRotation(muzzle.Rotation());
    if (auto* bullet = projectile->GetComponent<BulletScript>()) bullet->StabilizeRotation();
    projectile->transform.SetPosition(muzzle.Position());
    auto* body = projectile->GetComponent<engine::RigidBody>();
    if (!body) return;
    body->IsKinematic = false;
    body->CollisionDetectionMode = engine::CollisionDetection::Continuous;
    body->SetVelocity(projectile->transform.Forward() * pool.speed);
}

}  // namespace

// c fires, l trails it and recycles. With one weapon's projectiles (N = P - 1)
// each shot resets the very projectile it fires, except the one from the last
// slot, which fires without a reset and sends l back to 0. With P below N - 1 the
// recycle trails the fire index by P + 1 shots once c has passed P.
bool FirePooled(PoolShot pool, engine::Object* muzzle, engine::Event<>& shot) {
    const auto n = static_cast<int32_t>(pool.bullets.size());
    if (n == 0 || !muzzle) return false;
    int32_t& c = pool.current_index;
    int32_t& l = pool.lower_index;
    if (!InPool(pool, c)) c = 0;
    shot.Raise();
    const engine::Transform& at = muzzle->transform;
    if (c > pool.threshold) {
        Recycle(pool, l++, at);
    } else if (l >= n - 1 || l <= n - pool.threshold - 2) {
        l = 0;
    } else {
        Recycle(pool, l++, at);
    }
    Fire(pool, c, at);
    c = c >= n - 1 ? 0 : c + 1;
    return true;
}

engine::Object* LaunchArrow(const engine::TemplateRef& ammo, engine::Object* muzzle, float speed,
                            engine::Event<>& shot) {
    if (!ammo || !muzzle) return nullptr;
    shot.Raise();
    engine::Transform& at = muzzle->transform;
    engine::Object* arrow = muzzle->GetWorld().Instantiate(*ammo, at.Position(), at.Rotation());
    // The arrow flies under its own code, not under physics.
    if (auto* body = arrow->GetComponent<engine::RigidBody>()) body->IsKinematic = true;
    if (auto* script = arrow->GetComponent<ArrowScript>()) script->Launch(speed);
    return arrow;
}

void PlayMuzzleFlash(engine::Object* flash, const engine::Object* muzzle,
                     engine::ParticleEffect* particle) {
    if (!flash) return;
    if (muzzle) flash->transform.SetForward(muzzle->transform.Forward());
    flash->SetActive(true);
    if (particle) particle->Play();
}

void StartThrow(engine::Animator* hand) {
    if (!hand) return;
    hand->SetBool("Throw", true);
    hand->SetBool("Idle", false);
}

void EndThrow(engine::Animator* hand) {
    if (!hand) return;
    hand->SetBool("Idle", true);
    hand->SetBool("Throw", false);
}

int StepAutomaticFire(bool automatic_shooting, AutomaticFire state, float frame_seconds) {
    if (!automatic_shooting) {
        state.first_shot = false;
        return 0;
    }
    int shots = 0;
    if (!state.first_shot) {
        ++shots;
        state.first_shot = true;
    }
    state.time_passed += frame_seconds;
    if (state.time_passed > state.period) {
        ++shots;
        state.time_passed = 0.0f;
    }
    return shots;
}

}  // namespace firing
