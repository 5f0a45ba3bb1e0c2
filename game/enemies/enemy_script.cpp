#include "game/enemies/enemy_script.hpp"

#include <algorithm>

#include "game/enemies/attack_cycle.hpp"
#include "game/enemies/enemy_limb.hpp"

#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/kits/slicer.hpp"
#include "engine/physics/joints.hpp"
#include "game/flow/game_manager.hpp"

using enemy_cycle::AppendActiveBodies;
using enemy_cycle::PickClip;

void EnemyScript::OnCreated() {
    EnemyAnimator = GetObject().GetComponent<engine::Animator>();
}

void EnemyScript::OnStart() {
    Stage = GetObject().GetComponentInParent<EnemyStage>();
    Ragdoll = GetObject().GetComponent<engine::Ragdoll>();
    Source = GetObject().GetComponent<engine::AudioSource>();
    if (MuzzleFlash)
        MuzzleFlashParticle = MuzzleFlash->GetComponentInChildren<engine::ParticleEffect>(true);
    CollectLimbs();
}

// Child by child, so that the root's own body (if any) is left out.
void EnemyScript::CollectLimbs() {
    for (engine::Object* child : GetObject().Children())
        AppendActiveBodies(*child, Limbs);
}

engine::Animator* EnemyScript::LiveAnimator() const {
    return enemy_cycle::Live(EnemyAnimator);
}

void EnemyScript::Run() {
    if (Standing) {
        StartRoutine(TakeOutDelayed());
        return;
    }
    if (engine::Animator* animator = LiveAnimator()) enemy_cycle::StartRunning(*animator);
    isRunning = true;
}

void EnemyScript::SetPlayer(engine::Ref<engine::Object> player) {
    Player = enemy_cycle::PlayerOrTagged(GetObject().GetWorld(), player);
}

engine::Routine EnemyScript::TakeOutDelayed() {
    co_await engine::WaitSeconds{DelayStanding};
    TakeOutGun();
}

void EnemyScript::TakeOutGun() {
    engine::Animator* animator = LiveAnimator();
    if (!animator) return;
    enemy_cycle::DrawWeapon(*animator, Shooting);
    isRunning = false;
}

void EnemyScript::OnFrame() {
    if (isRunning && !HasBeenSliced) Pursue();
    if (!Sliceable)
        if (engine::Animator* animator = LiveAnimator()) animator->Speed = GameManager::TimeScale;
    if (!EnemyAnimator && !HasBeenSliced) Cut();
    if (ArrowLimb && ArrowParent && Arrow) {
        auto* limb = ArrowLimb->GetComponent<EnemyLimb>();
        bool limp = Ragdoll && Ragdoll->IsRagdoll() && !(limb && limb->stuck);
        if (limp || (carrying_ && !carrying_->IsOn(carried_flight_))) {
            if (limb) limb->LetGo();
            LetGoOfArrow();
        } else {
            ArrowParent->transform.SetPosition(CarriedTo(Arrow->transform.Position()));
        }
    }
    if (Sliceable && Player && isRunning &&
        glm::distance(GetTransform().Position(), Player->transform.Position()) < PlayerRadius)
        TakeOutGun();
    if (Source) Source->Pitch = GameManager::TimeScale;
}

void EnemyScript::Pursue() {
    enemy_cycle::Pursue(GetTransform(), Player.Get(), Speed);
}

void EnemyScript::UpdateHealth(float Damage, engine::Object* arrow, bool Head, bool AsBullet) {
    PlayHitSound();
    if (Sliceable) {
        Limbs.clear();
        CollectLimbs();
    }
    Push(Limbs, PushCentre(arrow, Head));
    Health -= Damage;
    if (Health < 0.0f) Die(AsBullet);
}

engine::Vec3 EnemyScript::PushCentre(const engine::Object* arrow, bool Head) const {
    if (arrow) {
        engine::Vec3 centre = arrow->transform.Position();
        if (Head) centre.y -= kHeadPushDrop;
        return centre;
    }
    // Without a centre the push comes from the enemy itself.
    return ExplosionCenter ? ExplosionCenter->transform.Position() : GetTransform().Position();
}

void EnemyScript::Push(const std::vector<engine::Ref<engine::RigidBody>>& bodies,
                       engine::Vec3 centre) {
    for (const engine::Ref<engine::RigidBody>& body : bodies)
        if (body) body->AddExplosionForce(ExplosionForce, centre, ExplosionRadius);
}

void EnemyScript::Die(bool AsBullet) {
    if (Source) Source->Volume = 0.0f;
    if (EnemyStage* stage = Stage.Get()) stage->RemoveEnemy(&GetObject());
    auto* slicer = GetObject().GetComponent<engine::CharacterSlicer>();
    if (Sliceable && slicer) {
        slicer->ConvertToRagdoll(engine::Vec3(0.0f), engine::Vec3(0.0f));
    } else if (engine::Ragdoll* ragdoll = Ragdoll.Get(); ragdoll && !Sliceable) {
        if (AsBullet) {
            ragdoll->Disconnect();
        } else {
            ragdoll->LeaveRagdollMode();  // rigid with the arrow proxy that carries it
        }
    }
    isRunning = false;
    Dead = true;
}

// Runs once, the first frame the Animator is found gone.
void EnemyScript::Cut() {
    HasBeenSliced = true;
    if (EnemyStage* stage = Stage.Get()) stage->RemoveEnemy(&GetObject());
    AppendActiveBodies(GetObject(), SlicedLimbs);
    if (Source) Source->Volume = 0.0f;
    if (EnemyLegs* legs = Legs.Get()) legs->AddJoints();
    Push(SlicedLimbs, PushCentre(nullptr, false));
    StopAllRoutines();
}

void EnemyScript::CreateArrowProxy(engine::Object& limb) {
    if (!ArrowProxy) return;
    FollowingArrow = true;
    engine::Object* stage_object = Stage ? &Stage->GetObject() : GetObject().Parent();
    ArrowParent = enemy_cycle::CarryBy(*ArrowProxy, GetObject(), stage_object, limb);
    ArrowLimb = &limb;
    carry_floor_ = limb.transform.Position().y;
    carrying_ = Arrow ? Arrow->GetComponent<ArrowScript>() : nullptr;
    if (carrying_) carried_flight_ = carrying_->Flight();
}

// Carried rigid and kinematic, the body would pass through the ground: an arrow
// flying lower than where it took the body drags it along the ground instead.
engine::Vec3 EnemyScript::CarriedTo(engine::Vec3 arrow) const {
    arrow.y = std::max(arrow.y, carry_floor_);
    return arrow;
}

void EnemyScript::LetGoOfArrow() {
    ArrowLimb = nullptr;
    carrying_ = nullptr;
    if (engine::Ragdoll* ragdoll = Ragdoll.Get()) ragdoll->EnterRagdollMode();
}

void EnemyScript::CreateArrowDummy(engine::Object& limb, engine::Object& arrow) {
    if (ArrowDummy) enemy_cycle::LeaveArrowCopy(*ArrowDummy, limb, arrow);
}

// Brought, still rigid, to where the arrow stuck (it may have gone back out of the
// wall it flew into), then limp.
void EnemyScript::ArrowStuck() {
    if (ArrowLimb && ArrowParent && Arrow)
        ArrowParent->transform.SetPosition(CarriedTo(Arrow->transform.Position()));
    if (engine::Ragdoll* ragdoll = Ragdoll.Get()) {
        ragdoll->Disconnect();
        ragdoll->EnterRagdollMode();
    }
}

void EnemyScript::ShowDamageParticle(engine::Object& LimbTransform) {
    if (!Particle) return;
    Particle->GetTransform().SetPosition(LimbTransform.transform.Position());
    Particle->Play();
}

void EnemyScript::PlayHitSound() {
    engine::ClipRef clip = PickClip(HitSound);
    if (!clip || !Source) return;
    Source->Clip = clip;
    Source->Play();
}

void EnemyScript::Attack() {
    isRunning = false;
    isAttacking = true;
}

void EnemyScript::Shoot() {
    if (engine::Animator* animator = LiveAnimator()) enemy_cycle::StartShot(*animator);
}

void EnemyScript::ShowGun() {
    if (GunObject) GunObject->SetActive(true);
    if (Source && ReloadSound) Source->PlayOneShot(ReloadSound);
}

// A dead enemy carried off by an arrow stays posed by its animation, which
// goes on calling this: it must not keep hitting the player.
void EnemyScript::ShootParticle() {
    if (Dead) return;
    OnEnemyShot.Raise();
    if (MuzzleFlash) MuzzleFlash->SetActive(true);
    if (MuzzleFlashParticle) MuzzleFlashParticle->Play();
    // A punch has no gun sound to pick: it is silent rather than an error.
    if (engine::ClipRef clip = PickClip(GunSound); clip && Source) Source->PlayOneShot(clip);
}

void EnemyScript::HasShot() {
    if (!HasBeenSliced) StartRoutine(ShootDelayed());
}

// Flipping between the two booleans makes the controller play the shot again.
engine::Routine EnemyScript::ShootDelayed() {
    co_await engine::WaitSeconds{ShootingPeriod};
    if (engine::Animator* animator = LiveAnimator()) enemy_cycle::RepeatShot(*animator);
}

void EnemyLegs::AddJoints() {
    for (const engine::Ref<engine::Object>& leg : Legs) {
        // A joint holds a body: a leg that lost its body to the cut has nothing to join,
        // and without the pelvis (cut too) the joint would hold the leg to the world.
        if (!Pelvis || !leg || !leg->GetComponent<engine::RigidBody>()) continue;
        leg->AddComponent<engine::CharacterJoint>()->ConnectedBody = Pelvis;
    }
}

void EnemySounds::PlayerReloadSound() {
    if (Source && ReloadSound) Source->PlayOneShot(ReloadSound);
}
