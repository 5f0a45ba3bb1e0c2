#include "game/enemies/enemy_limb.hpp"

#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "game/enemies/enemy_script.hpp"

namespace {

void FreezeCompletely(engine::RigidBody& body, bool frozen = true) {
    body.FreezePositionX = body.FreezePositionY = body.FreezePositionZ = frozen;
    body.FreezeRotationX = body.FreezeRotationY = body.FreezeRotationZ = frozen;
}

}  // namespace

void EnemyLimb::OnCreated() {
    rb = GetObject().GetComponent<engine::RigidBody>();
    if (rb) rb->CollisionDetectionMode = engine::CollisionDetection::Continuous;
    Enemy = GetObject().GetComponentInParent<EnemyScript>();
    if (!EnemyObject) EnemyObject = Enemy;
}

void EnemyLimb::OnContact(const engine::Contact& contact) {
    engine::Object* struck = contact.struck_object;
    // A bullet that a limb already switched off in this step has done its damage.
    if (struck && struck->CompareTag("Bullet") && struck->ActiveInHierarchy())
        GetHitByBullet(*struck);
}

void EnemyLimb::GetHitByBullet(engine::Object& other) {
    EnemyScript* enemy = EnemyObject.Get();
    bullet = other.GetComponent<BulletScript>();
    if (!enemy || !bullet) return;
    float damage = bullet->Damage;
    if (!enemy->Dead) OnStruck.Raise(Head);
    if (Head) {
        if (!enemy->Dead) OnHeadshot.Raise();
        enemy->UpdateHealth(damage * kHeadshotMultiplier, nullptr, false, true);
    } else if (enemy->Health <= damage && !enemy->Dead) {
        OnLimbHit.Raise();
    }
    enemy->UpdateHealth(damage, nullptr, false, true);
    enemy->ShowDamageParticle(GetObject());
    other.SetActive(false);
}

void EnemyLimb::OnTriggerEnter(engine::Collider& other) {
    engine::Object& object = other.GetObject();
    EnemyScript* enemy = EnemyObject.Get();
    if (!enemy) return;
    if (object.CompareTag("Player")) enemy->TakeOutGun();
    if (!object.CompareTag("Arrow") || !object.ActiveInHierarchy()) return;
    auto* script = object.GetComponent<ArrowScript>();
    if (!script) return;  // the route's direction markers carry the tag too
    // The limb's collider and its trigger both report the same arrow.
    if (ArrowTransform == &object || (TorsoProxy && TorsoProxy->ArrowTransform == &object)) return;
    if (!enemy->Dead && !enemy->FollowingArrow) OnStruck.Raise(Head);
    bool carries = !enemy->ArrowAsBullet && (enemy->Health < script->Damage || Head);
    if (!carries) {
        GetHitByArrowAsBullet(object);
        return;
    }
    if (enemy->FollowingArrow) return;
    EnemyLimb* carrier = Torso && TorsoProxy ? TorsoProxy.Get() : this;
    carrier->GetHitByArrow(object);
}

void EnemyLimb::TakeArrow(engine::Object& other) {
    Arrow = other.GetComponent<ArrowScript>();
    if (Arrow) arrow_flight_ = Arrow->Flight();
    ArrowTransform = &other;
    ArrowObject = &other;
    if (EnemyScript* enemy = EnemyObject.Get()) enemy->Arrow = &other;
}

void EnemyLimb::GetHitByArrow(engine::Object& other) {
    EnemyScript* enemy = EnemyObject.Get();
    if (!enemy) return;
    TakeArrow(other);
    enemy->CreateArrowProxy(GetObject());
    enemy->UpdateHealth(kCarryDamage, nullptr, Head, false);
    if (Head) {
        OnHeadshot.Raise();
    } else {
        OnLimbHit.Raise();
    }
    following_arrow = true;
}

void EnemyLimb::GetHitByArrowAsBullet(engine::Object& other) {
    EnemyScript* enemy = EnemyObject.Get();
    if (!enemy) return;
    TakeArrow(other);
    if (Arrow) {
        enemy->ExplosionForce = Arrow->Force;
        enemy->ExplosionRadius = kArrowPushRadius;
    }
    enemy->UpdateHealth(Arrow ? Arrow->Damage : 0.0f, &other, Head, true);
    other.SetActive(false);
    enemy->CreateArrowDummy(GetObject(), other);
    if (Head) {
        enemy->UpdateHealth(kHeadArrowDamage, &other, true, true);
        OnHeadshot.Raise();
    } else {
        OnLimbHit.Raise();
    }
}

void EnemyLimb::OnFrame() {
    if (following_arrow && !(Arrow && Arrow->IsOn(arrow_flight_))) LetGo();
    // Only a rigid body is carried: a limp one (cut, or dead already) would be
    // teleported along through walls and the ground.
    EnemyScript* enemy = EnemyObject.Get();
    if (following_arrow && !stuck && enemy && enemy->Ragdoll && enemy->Ragdoll->IsRagdoll())
        LetGo();
    // An arrow that only hurt this limb pins nothing, whatever it sticks in later.
    if (following_arrow && Arrow->stuck && !stuck) Pin();
    if (!following_arrow || !ArrowTransform) return;
    // Pinned, the limb is held at the arrow; carried by a proxy, it keeps to the
    // height the proxy keeps.
    engine::Vec3 at = ArrowTransform->transform.Position();
    if (enemy && enemy->ArrowParent && !stuck) at = enemy->CarriedTo(at);
    GetTransform().SetPosition(at);
}

// The torso is never frozen: the body would hang stiff from its middle.
void EnemyLimb::Pin() {
    if (!Torso && rb) FreezeCompletely(*rb);
    if (EnemyScript* enemy = EnemyObject.Get()) enemy->ArrowStuck();
    stuck = true;
}

// ArrowTransform stays: the same arrow entering again is still not a new hit.
void EnemyLimb::LetGo() {
    following_arrow = false;
    Arrow = nullptr;
    if (rb) FreezeCompletely(*rb, false);
    if (EnemyScript* enemy = EnemyObject.Get()) enemy->LetGoOfArrow();
}

void EnemyStats::OnStart() {
    EnemyObject = GetObject().GetComponentInParent<EnemyScript>();
}

void EnemyStats::OnTriggerEnter(engine::Collider& other) {
    EnemyScript* enemy = EnemyObject.Get();
    if (!enemy) return;
    engine::Object& object = other.GetObject();
    if (object.CompareTag("Bullet")) {
        auto* hit = object.GetComponent<BulletScript>();
        // A dead enemy's volume stays where it stood while the body falls: it must
        // not go on stopping bullets meant for the living behind it.
        if (!hit || !object.ActiveInHierarchy() || enemy->Dead ||
            !(enemy->isRunning || enemy->isAttacking))
            return;
        enemy->UpdateHealth(hit->Damage, nullptr, false, true);
        object.SetActive(false);
    } else if (object.CompareTag("Player")) {
        enemy->isRunning = false;
        enemy->isAttacking = true;
    }
}
