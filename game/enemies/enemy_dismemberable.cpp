/*
 * Runs an enemy whose body parts can be shot off, split over three cooperating components.
 * EnemyDismemberable pursues the player, draws and fires its weapon and keeps health;
 * EnemyDismemberment swaps a part's mesh for a loose copy; ShootableLimbScript turns bullet
 * contacts into calls on the other two. A torso hit goes to UpdateHealth, while enough hits on
 * another part go to ShootOffMemeber, which then tells the enemy to stop shooting, jump, crawl or
 * die. Death is reported to the EnemyStage through Remove, and the Dead flag keeps OnFrame from
 * pursuing or reporting it again.
 */
#include "game/enemies/enemy_dismemberable.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/enemies/attack_cycle.hpp"
#include "game/flow/game_manager.hpp"

namespace {

// A limb's mesh may be several shapes (a head with its hair): all of them go.
void HideMeshes(engine::Object& mesh) {
    // Only the renderers are switched off, so the limb's object keeps its other components, such
    // as bodies and colliders, working.
    for (engine::MeshRenderer* renderer : mesh.GetComponentsInChildren<engine::MeshRenderer>(true))
        renderer->SetEnabled(false);
}

// Released, a loose copy falls on its own, where the body had it.
void Release(engine::Object& dummy) {
    dummy.SetActive(true);
    dummy.SetParent(nullptr, true);
}

}  // namespace

// EnemyDismemberable --------------------------------------------------------

void EnemyDismemberable::OnStart() {
    Stage = GetObject().GetComponentInParent<EnemyStage>();
    EnemyAnimator = GetObject().GetComponent<engine::Animator>();
    Ragdoll = GetObject().GetComponent<engine::Ragdoll>();
    Source = GetObject().GetComponent<engine::AudioSource>();
    // The search includes inactive objects, since the flash may stay inactive until ShootParticle
    // turns it on.
    if (!Zombie && MuzzleFlash)
        MuzzleFlashParticle = MuzzleFlash->GetComponentInChildren<engine::ParticleEffect>(true);
}

engine::Animator* EnemyDismemberable::LiveAnimator() const {
    return enemy_cycle::Live(EnemyAnimator);
}

void EnemyDismemberable::Run() {
    // A standing enemy returns before isRunning is set, so OnFrame does not move it or test its
    // distance; the delay alone leads to the weapon.
    if (Standing) {
        StartRoutine(TakeOutDelayed());
        return;
    }
    if (engine::Animator* animator = LiveAnimator()) enemy_cycle::StartRunning(*animator);
    isRunning = true;
}

void EnemyDismemberable::SetPlayer(engine::Ref<engine::Object> player) {
    // The handle can still end up empty. OnFrame then walks a running enemy straight ahead and
    // skips the distance test.
    Player = enemy_cycle::PlayerOrTagged(GetObject().GetWorld(), player);
}

engine::Routine EnemyDismemberable::TakeOutDelayed() {
    co_await engine::WaitSeconds{DelayStanding};
    TakeOutGun();
}

// Reached from the standing delay, from OnFrame's distance test and from a limb's trigger.
// Clearing isRunning ends the pursuit and stops the distance test from drawing the weapon again on
// the next frame.
void EnemyDismemberable::TakeOutGun() {
    engine::Animator* animator = LiveAnimator();
    if (!animator) return;
    enemy_cycle::DrawWeapon(*animator, Shooting);
    isRunning = false;
}

void EnemyDismemberable::OnFrame() {
    if (isRunning && !Dead) enemy_cycle::Pursue(GetTransform(), Player.Get(), Speed);
    engine::Animator* animator = LiveAnimator();
    // Animation speed, sound pitch and the pursuit step all follow TimeScale, so slow motion
    // affects them together: at 0.5 each runs at half rate.
    if (animator) animator->Speed = GameManager::TimeScale;
    if (Player && isRunning &&
        glm::distance(GetTransform().Position(), Player->transform.Position()) < PlayerRadius)
        TakeOutGun();
    // Something else let the body go (a ragdoll disconnected from outside): it is dead.
    if (animator && !animator->Enabled() && !Dead) {
        // UpdateHealth and Died set Dead themselves, so a death they handled is not reported from
        // here; setting it now makes this branch run once.
        Dead = true;
        Remove();
    }
    if (Source) Source->Pitch = GameManager::TimeScale;
}

void EnemyDismemberable::Remove() {
    if (EnemyStage* stage = Stage.Get()) stage->RemoveEnemy(&GetObject());
}

void EnemyDismemberable::UpdateHealth(float Damage) {
    PlayHitSound();
    Health -= Damage;
    // Zero health is still alive: from 100, two hits of 50 leave 0 and the enemy stands, and a
    // third brings it to -50 and kills it.
    if (Health >= 0.0f) return;
    // This also mutes the hit sound that was started at the top of this call.
    if (Source) Source->Volume = 0.0f;
    Remove();
    isRunning = false;
    Dead = true;
    if (engine::Ragdoll* ragdoll = Ragdoll.Get()) ragdoll->Disconnect();
}

void EnemyDismemberable::StopShooting() {
    if (engine::Animator* animator = LiveAnimator()) {
        animator->SetBool("Shoot", false);
        animator->SetBool("TakeOut", false);
        animator->SetBool("Punch", true);
    }
    // A zombie has no gun to drop. For the others the gun is detached where it is, keeping its
    // world placement.
    if (Zombie || !GunObject) return;
    GunObject->SetParent(nullptr, true);
    // The gun needs a body to fall. The test avoids adding a second one when ShootOffAllMembers
    // comes here after the right arm was already lost.
    if (!GunObject->GetComponent<engine::RigidBody>()) GunObject->AddComponent<engine::RigidBody>();
}

void EnemyDismemberable::Crawl() {
    if (engine::Animator* animator = LiveAnimator()) {
        animator->SetBool("Crawl", true);
        // Losing a leg sets "Jump" just before the second loss leads here, so it has to be cleared
        // for the crawl to take over.
        animator->SetBool("Jump", false);
    }
}

void EnemyDismemberable::Jump() {
    if (engine::Animator* animator = LiveAnimator()) animator->SetBool("Jump", true);
}

// The death by a lost head: health is not touched, and the caller, ShootOffMemeber, disconnects
// the ragdoll.
void EnemyDismemberable::Died() {
    Dead = true;
    if (TurnOnSlowMotionWhenDie)
        GameManager::ChangeTimeScale(SlowMotionScale, TimeToSlowDown, SlowMotionDuration);
    Remove();
}

void EnemyDismemberable::PlayHitSound() {
    // The clip is drawn before Source is tested, so an enemy without a Source still advances the
    // random stream when HitSound has clips.
    engine::ClipRef clip = enemy_cycle::PickClip(HitSound);
    if (!clip || !Source) return;
    Source->Clip = clip;
    Source->Play();
}

void EnemyDismemberable::ShowDamageParticle(engine::Ref<engine::Object> LimbTransform) {
    if (!Particle || !LimbTransform) return;
    Particle->GetTransform().SetPosition(LimbTransform->transform.Position());
    Particle->Play();
}

void EnemyDismemberable::Attack() {
    isRunning = false;
    isAttacking = true;
}

void EnemyDismemberable::Shoot() {
    if (engine::Animator* animator = LiveAnimator()) enemy_cycle::StartShot(*animator);
}

void EnemyDismemberable::ShowGun() {
    auto* dismemberment = GetObject().GetComponent<EnemyDismemberment>();
    // With the right arm off, StopShooting has already let the gun go; going on would start a shot
    // and play the reload sound without an arm to hold it.
    if (dismemberment && dismemberment->RightArmOff) return;
    if (GunObject) GunObject->SetActive(true);
    Shoot();
    if (Source && ReloadSound) Source->PlayOneShot(ReloadSound);
}

void EnemyDismemberable::ShootParticle() {
    OnEnemyShot.Raise();
    // The flash object is activated before its effect plays, because the effect was looked up
    // inside that object.
    if (MuzzleFlash) MuzzleFlash->SetActive(true);
    if (MuzzleFlashParticle) MuzzleFlashParticle->Play();
    if (engine::ClipRef clip = enemy_cycle::PickClip(GunSound); clip && Source)
        Source->PlayOneShot(clip);
}

// Unlike the standard enemy, nothing cuts this one: every shot is followed by the next.
void EnemyDismemberable::HasShot() {
    StartRoutine(ShootDelayed());
}

engine::Routine EnemyDismemberable::ShootDelayed() {
    co_await engine::WaitSeconds{ShootingPeriod};
    // The Animator is looked up after the wait, not before, since it may be destroyed in the
    // meantime.
    if (engine::Animator* animator = LiveAnimator()) enemy_cycle::RepeatShot(*animator);
}

// EnemyDismemberment --------------------------------------------------------

// The dummies are inactive now, so they are not among the bodies that shake.
void EnemyDismemberment::OnCreated() {
    if (Ragdoll) enemy_cycle::AppendActiveBodies(*Ragdoll, Members);
    Enemy = GetObject().GetComponent<EnemyDismemberable>();
}

void EnemyDismemberment::ShootOffMemeber(EnemyMember Member, engine::Object* MemberTransform) {
    // Set once the head is off: later hits on other parts change nothing.
    if (dead) return;
    EnemyDismemberable* enemy = Enemy.Get();
    switch (Member) {
        case EnemyMember::leftarm:
            ReleaseLimb(LeftArm.Get(), LeftArmDummy.Get());
            break;
        case EnemyMember::rightarm:
            ReleaseLimb(RightArm.Get(), RightArmDummy.Get());
            if (enemy) enemy->StopShooting();
            RightArmOff = true;
            break;
        case EnemyMember::leftleg:
        case EnemyMember::rightleg:
            ReleaseLimb(Member == EnemyMember::leftleg ? LeftLeg.Get() : RightLeg.Get(),
                        Member == EnemyMember::leftleg ? LeftLegDummy.Get() : RightLegDummy.Get());
            if (enemy) enemy->Jump();
            // Both legs share one counter. The first loss gives 1 and only the jump; the second
            // gives 2 and, after the switch, the crawl.
            minus_legs += 1;
            break;
        case EnemyMember::head:
            ReleaseHead(MemberTransform);
            // The head adds to the same counter, so one lost leg and the head also make 2.
            minus_legs += 1;
            if (enemy) enemy->Died();
            if (auto* ragdoll = GetObject().GetComponent<engine::Ragdoll>()) ragdoll->Disconnect();
            dead = true;
            break;
        case EnemyMember::torso:
            break;
    }
    if (minus_legs >= 2 && !explosion && enemy) enemy->Crawl();
}

void EnemyDismemberment::ReleaseLimb(engine::Object* mesh, engine::Object* dummy) {
    if (mesh) HideMeshes(*mesh);
    // Without a copy the limb just disappears: no blood, and no push on the rest of the body.
    if (!dummy) return;
    Release(*dummy);
    engine::Vec3 at = dummy->transform.Position();
    if (auto* body = dummy->GetComponent<engine::RigidBody>())
        body->AddExplosionForce(kDummyForce, at, kDummyRadius);
    Bleed(at);
    // The loose copy got its own force above; this shakes the bodies still on the ragdoll, from
    // the point where the limb came off.
    HitBody(*dummy);
}

void EnemyDismemberment::ReleaseHead(engine::Object* MemberTransform) {
    if (Head) HideMeshes(*Head);
    // Pieces take precedence: HeadDummy is used only when no HeadPiecesDummy is set.
    if (engine::Object* pieces = HeadPiecesDummy.Get()) {
        pieces->SetActive(true);
        // Moved to the head while still attached; detaching then keeps that world position.
        if (MemberTransform) pieces->transform.SetPosition(MemberTransform->transform.Position());
        pieces->SetParent(nullptr, true);
        Bleed(pieces->transform.Position());
        // Thrown from the right arm's copy: the pieces fly off to the left of the body.
        engine::Vec3 centre =
            RightArmDummy ? RightArmDummy->transform.Position() : pieces->transform.Position();
        for (engine::RigidBody* body : pieces->GetComponentsInChildren<engine::RigidBody>())
            body->AddExplosionForce(HeadExplosionForce, centre, kDummyRadius);
        return;
    }
    if (engine::Object* dummy = HeadDummy.Get()) {
        dummy->SetActive(true);  // stays attached to the body
        if (auto* body = dummy->GetComponent<engine::RigidBody>())
            body->AddExplosionForce(kDummyForce, dummy->transform.Position(), kDummyRadius);
    }
}

void EnemyDismemberment::Bleed(engine::Vec3 position) {
    if (!BlodoParticle) return;
    // The blood becomes a child of this object, so it moves with the enemy rather than with the
    // part that flew off.
    GetObject().GetWorld().Instantiate(*BlodoParticle, position, engine::kIdentity, &GetObject());
}

void EnemyDismemberment::HitBody(engine::Object& ShotOffMember) {
    engine::Vec3 centre = ShotOffMember.transform.Position();
    // Members was filled once at creation, so a body destroyed since then leaves an empty handle
    // to skip.
    for (const engine::Ref<engine::RigidBody>& body : Members)
        if (body) body->AddExplosionForce(RipForce, centre, kShakeRadius);
}

void EnemyDismemberment::ShootOffAllMembers() {
    // Must be set before the loop: the second leg brings minus_legs to 2, and this flag is what
    // holds back the crawl.
    explosion = true;
    for (EnemyMember member :
         {EnemyMember::leftarm, EnemyMember::rightarm, EnemyMember::leftleg, EnemyMember::rightleg})
        ShootOffMemeber(member, nullptr);
    // The head goes last because losing it sets dead, after which ShootOffMemeber would ignore the
    // limbs.
    ShootOffMemeber(EnemyMember::head, HeadTransform.Get());
}

// ShootableLimbScript -------------------------------------------------------

void ShootableLimbScript::OnCreated() {
    Dismemberment = GetObject().GetComponentInParent<EnemyDismemberment>();
    Enemy = GetObject().GetComponentInParent<EnemyDismemberable>();
    // The head announces itself here so that ShootOffAllMembers, which has no struck limb to pass,
    // knows where to put the pieces.
    if (Type == EnemyMember::head && Dismemberment) Dismemberment->HeadTransform = &GetObject();
}

void ShootableLimbScript::OnContact(const engine::Contact& contact) {
    engine::Object* struck = contact.struck_object;
    if (!struck || !struck->CompareTag("Bullet")) return;
    // The torso does not come off: each bullet costs health instead, and hits is left alone.
    if (Type == EnemyMember::torso) {
        if (EnemyDismemberable* enemy = Enemy.Get()) enemy->UpdateHealth(kTorsoDamage);
        return;
    }
    // With AmountOfHits at 3, the first two bullets only count and the third takes the part off.
    hits += 1;
    EnemyDismemberment* dismemberment = Dismemberment.Get();
    // Exactly: the part comes off once, and its collider is off afterwards.
    if (!dismemberment || hits != dismemberment->AmountOfHits) return;
    // Only solid colliders are switched off after this; triggers stay on, so OnTriggerEnter still
    // responds to the player.
    dismemberment->ShootOffMemeber(Type, &GetObject());
    // The head's sphere or a limb's capsule: the part takes no more bullets.
    for (engine::Collider* collider : GetObject().GetComponents<engine::Collider>())
        if (!collider->IsTrigger) collider->SetEnabled(false);
}

void ShootableLimbScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject().CompareTag("Player")) return;
    // Touching the player draws the weapon at once, whatever PlayerRadius says.
    if (EnemyDismemberable* enemy = Enemy.Get()) enemy->TakeOutGun();
}
