#include "game/weapons/bullet_script.hpp"

#include "engine/core/object_pool.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/contact.hpp"

void BulletScript::StabilizeRotation() {
    CurrentTransform = &GetObject();
    RotationStabilized = true;
}

void BulletScript::OnEnabled() {
    Hit = false;
}

// CurrentTransform is the bullet itself, so this keeps the rotation physics gave
// it; writing an equal rotation back would only count as a teleport.
void BulletScript::OnFrame() {
    if (!RotationStabilized || !CurrentTransform) return;
    engine::Quat held = CurrentTransform->transform.Rotation();
    if (held != GetTransform().Rotation()) GetTransform().SetRotation(held);
}

void BulletScript::OnContact(const engine::Contact& contact) {
    RotationStabilized = false;
    // A limb may already have switched the bullet off in this same contact; then
    // no switch-off is pending and none starts. Deactivation ends pending ones.
    if (GetObject().ActiveInHierarchy()) StartRoutine(TurnOff());
    ShowImpact(contact.struck_object);
}

engine::Routine BulletScript::TurnOff() {
    co_await engine::WaitSeconds{kTurnOffSeconds};
    GetObject().SetActive(false);
}

void BulletScript::ShowImpact(const engine::Object* struck) {
    if (!ParticleEveryHit && Hit) return;
    bool fleshy = struck && (struck->CompareTag("Enemy") || struck->CompareTag("Bullet"));
    const engine::TemplateRef& effect = fleshy ? ParticleEnemy : Particle;
    // Pooled: a copy that has played out is switched on again for the next hit.
    if (effect)
        engine::ObjectPools::Of(GetObject().GetWorld())
            .Take(effect, GetTransform().Position(), engine::kIdentity);
    if (!ParticleEveryHit) Hit = true;
}
