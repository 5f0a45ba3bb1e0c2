#include "game/enemies/enemy_limb.hpp"

#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "game/enemies/enemy_script.hpp"

namespace {

void FreezeCompletely(engine::RigidBody& body) {
    body.FreezePositionX = body.FreezePositionY = body.FreezePositionZ = true;
    body.FreezeRotationX = body.FreezeRotationY = body.FreezeRotationZ = true;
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
    flight_clock_ = Arrow ? Arrow->time : 0.0f;
    carried_at_ = other.transform.Position();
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

// The carry lasts one flight of the arrow: it ends pinned where the arrow sticks,
// or limp where the arrow left the air. Pooled arrows fly again from the muzzle
// later; a body still tied to one would be dragged back through the camera.
void EnemyLimb::OnFrame() {
    if (following_arrow && !stuck && !CarryingArrowFlies()) Drop();
    if (following_arrow && Arrow && Arrow->stuck && !stuck) Pin();
    // Pinned, it lets go of the arrow once the arrow leaves the wall (fired again).
    if (following_arrow && stuck && !(Arrow && Arrow->stuck && ArrowTransform)) {
        following_arrow = false;
    }
    if (!following_arrow) return;
    // The proxy first: moving it moves the limb, which then goes to the arrow.
    const engine::Vec3 at = ArrowTransform->transform.Position();
    if (!stuck) {
        flight_clock_ = Arrow ? Arrow->time : 0.0f;
        carried_at_ = at;
    }
    if (EnemyScript* enemy = EnemyObject.Get(); enemy && enemy->ArrowParent)
        enemy->ArrowParent->transform.SetPosition(at);
    GetTransform().SetPosition(at);
}

// The arrow a limb carries its enemy by has left the air when something switched
// it off or destroyed it before it stuck (a tougher figure or a barrel behind
// took it as a bullet, the pool took it back), or when the pool fired it anew:
// its fall clock started again, or it jumped back to the muzzle, farther than
// any arrow flies in a frame. (A pool may take an arrow back and fire it in the
// same frame, so being switched off is not always seen.)
bool EnemyLimb::CarryingArrowFlies() const {
    const engine::Object* arrow = ArrowTransform.Get();
    if (!arrow || !arrow->ActiveInHierarchy() || arrow->IsDestroyRequested()) return false;
    if (glm::distance(arrow->transform.Position(), carried_at_) > kMaxCarryStep) return false;
    return !Arrow || Arrow->time >= flight_clock_;
}

// Nothing will pin the body now: it falls limp where the arrow left it rather
// than hang there upright, posed by its animation, for the rest of the scene.
// The carry set the parts' places frame by frame, which lets the physics put
// them to sleep where they are: they are woken to fall.
void EnemyLimb::Drop() {
    following_arrow = false;
    EnemyScript* enemy = EnemyObject.Get();
    if (!enemy) return;
    enemy->ArrowStuck();
    for (engine::RigidBody* body : enemy->GetObject().GetComponentsInChildren<engine::RigidBody>())
        body->WakeUp();
}

// The torso is never frozen: the body would hang stiff from its middle.
void EnemyLimb::Pin() {
    if (!Torso && rb) FreezeCompletely(*rb);
    if (EnemyScript* enemy = EnemyObject.Get()) enemy->ArrowStuck();
    stuck = true;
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
