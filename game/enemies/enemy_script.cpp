#include "game/enemies/enemy_script.hpp"

#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/kits/slicer.hpp"
#include "engine/physics/joints.hpp"
#include "game/flow/game_manager.hpp"

namespace {

// One clip of `clips` drawn uniformly, or none from an empty list.
engine::ClipRef PickClip(const std::vector<engine::ClipRef>& clips) {
    if (clips.empty()) return nullptr;
    return clips[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(clips.size())))];
}

// The rigid bodies on active objects of `object`'s tree, in tree order.
void AppendActiveBodies(engine::Object& object, std::vector<engine::Ref<engine::RigidBody>>& out) {
    for (engine::RigidBody* body : object.GetComponentsInChildren<engine::RigidBody>())
        out.emplace_back(body);
}

}  // namespace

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
    engine::Animator* animator = EnemyAnimator.Get();
    return animator && !animator->IsDestroyRequested() ? animator : nullptr;
}

void EnemyScript::Run() {
    if (Standing) {
        StartRoutine(TakeOutDelayed());
        return;
    }
    if (engine::Animator* animator = LiveAnimator()) {
        animator->SetBool("Run", true);
        animator->SetBool("Idle", false);
    }
    isRunning = true;
}

void EnemyScript::SetPlayer(engine::Ref<engine::Object> player) {
    Player = player;
    if (Player) return;
    std::vector<engine::Object*> tagged = GetObject().GetWorld().FindObjectsWithTag("Player");
    if (!tagged.empty()) Player = tagged.front();
}

engine::Routine EnemyScript::TakeOutDelayed() {
    co_await engine::WaitSeconds{DelayStanding};
    TakeOutGun();
}

void EnemyScript::TakeOutGun() {
    engine::Animator* animator = LiveAnimator();
    if (!animator) return;
    animator->SetBool("Idle", false);
    animator->SetBool("Run", false);
    animator->SetBool(Shooting ? "TakeOut" : "Punch", true);
    isRunning = false;
}

void EnemyScript::OnFrame() {
    if (isRunning && !HasBeenSliced) Pursue();
    if (!Sliceable)
        if (engine::Animator* animator = LiveAnimator()) animator->Speed = GameManager::TimeScale;
    if (!EnemyAnimator && !HasBeenSliced) Cut();
    if (ArrowLimb && ArrowParent && Arrow)
        ArrowParent->transform.SetPosition(Arrow->transform.Position());
    if (Sliceable && Player && isRunning &&
        glm::distance(GetTransform().Position(), Player->transform.Position()) < PlayerRadius)
        TakeOutGun();
    if (Source) Source->Pitch = GameManager::TimeScale;
}

// Faces the player, upright, and steps along its own forward axis.
void EnemyScript::Pursue() {
    engine::Transform& transform = GetTransform();
    if (Player) transform.LookAt(Player->transform.Position());
    engine::Vec3 euler = transform.LocalEulerAngles();
    transform.SetLocalEulerAngles({0.0f, euler.y, euler.z});
    engine::Vec3 local_forward =
        engine::Vec3(transform.WorldToLocal() * engine::Vec4(transform.Forward(), 0.0f));
    float distance = GameManager::TimeScale * (Speed + kBaseSpeed) * engine::Time::DeltaTime();
    transform.Translate(local_forward * distance, engine::Space::Self);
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
    engine::Object* proxy = GetObject().GetWorld().Instantiate(*ArrowProxy, stage_object);
    proxy->transform.SetPosition(limb.transform.Position());
    ArrowParent = proxy;
    ArrowLimb = &limb;
    GetObject().SetParent(proxy, true);
}

void EnemyScript::CreateArrowDummy(engine::Object& limb, engine::Object& arrow) {
    if (!ArrowDummy) return;
    engine::Object* dummy = GetObject().GetWorld().Instantiate(
        *ArrowDummy, arrow.transform.Position(), arrow.transform.Rotation(), &limb);
    dummy->transform.SetLocalScale(dummy->transform.LocalScale() * kArrowDummyScale);
}

void EnemyScript::ArrowStuck() {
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
    if (engine::Animator* animator = LiveAnimator()) {
        animator->SetBool("TakeOut", false);
        animator->SetBool("Shoot", true);
    }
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
    engine::Animator* animator = LiveAnimator();
    if (!animator) co_return;
    if (animator->GetBool("Shoot")) {
        animator->SetBool("Shoot", false);
        animator->SetBool("Shoot2", true);
    } else if (animator->GetBool("Shoot2")) {
        animator->SetBool("Shoot", true);
        animator->SetBool("Shoot2", false);
    }
}

void EnemyLegs::AddJoints() {
    for (const engine::Ref<engine::Object>& leg : Legs) {
        // A joint holds a body: a leg that lost its body to the cut has nothing to join.
        if (!leg || !leg->GetComponent<engine::RigidBody>()) continue;
        leg->AddComponent<engine::CharacterJoint>()->ConnectedBody = Pelvis;
    }
}

void EnemySounds::PlayerReloadSound() {
    if (Source && ReloadSound) Source->PlayOneShot(ReloadSound);
}
