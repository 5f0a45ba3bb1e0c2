#include "game/weapons/bullet_script.hpp"

#include "engine/core/object_pool.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/contact.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

#include <algorithm>
#include <cmath>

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
    ShowImpact(contact);
}

engine::Routine BulletScript::TurnOff() {
    co_await engine::WaitSeconds{kTurnOffSeconds};
    GetObject().SetActive(false);
}

void BulletScript::ShowImpact(const engine::Contact& contact) {
    if (!ParticleEveryHit && Hit) return;
    const engine::Object* struck = contact.struck_object;
    bool fleshy = struck && (struck->CompareTag("Enemy") || struck->CompareTag("Bullet"));
    const engine::TemplateRef& effect = fleshy ? ParticleEnemy : Particle;
    // Pooled: a copy that has played out is switched on again for the next hit.
    if (effect)
        engine::ObjectPools::Of(GetObject().GetWorld())
            .Take(effect, GetTransform().Position(), engine::kIdentity);
    LeaveMark(contact, fleshy);
    if (!ParticleEveryHit) Hit = true;
}

namespace {

// Surfaces that keep a mark: not a body that physics moves (a crate, a ragdoll),
// not the player, nor another enemy.
bool Markable(const engine::Object* object, const engine::RigidBody* body) {
    if (!object || object->CompareTag("Enemy") || object->CompareTag("Player") ||
        object->CompareTag("Bullet"))
        return false;
    return !body || body->IsKinematic;
}

// A mark lies on the surface, a centimetre out, facing along its normal (a
// quad's front faces its -z). Its turn about the normal follows from where it
// is, so marks differ without drawing from the game's random stream.
engine::Quat MarkRotation(engine::Vec3 point, engine::Vec3 normal) {
    engine::Vec3 up = std::abs(normal.y) > 0.9f ? engine::kForward : engine::kUp;
    float spin = std::fmod(std::abs(point.x * 127.1f + point.y * 311.7f + point.z * 74.7f), 360.0f);
    return engine::AngleAxis(spin, normal) * engine::LookRotation(-normal, up);
}

}  // namespace

void BulletScript::LeaveMark(const engine::Contact& contact, bool fleshy) {
    engine::World& world = GetObject().GetWorld();
    const std::size_t cap = static_cast<std::size_t>(std::max(MaxMarks, 0));
    if (cap == 0) return;
    if (!fleshy) {
        if (!Mark || contact.point_count == 0) return;
        if (!Markable(contact.struck_object, contact.other_body)) return;
        const engine::ContactPoint& at = contact.points[0];
        if (!(glm::length(at.normal) > 0.5f)) return;
        engine::ObjectPools::Of(world).TakeCapped(Mark, at.point + at.normal * 0.01f,
                                                  MarkRotation(at.point, at.normal), cap);
        return;
    }
    if (!BloodMark || !contact.struck_object || !contact.struck_object->CompareTag("Enemy")) return;
    // The shot's way on, past the body: blood splashes the wall behind, or else
    // the ground there.
    engine::Vec3 velocity = contact.relative_velocity;
    float speed = glm::length(velocity);
    if (!(speed > 0.1f)) return;
    engine::Vec3 direction = velocity / speed;
    engine::Vec3 from =
        contact.point_count > 0 ? contact.points[0].point : GetTransform().Position();
    engine::Vec3 past = from + direction * 0.6f;
    engine::PhysicsWorld& physics = world.System<engine::PhysicsWorld>();
    auto hit = physics.Raycast(past, direction, kBloodReach, engine::kAllLayers,
                               engine::QueryTriggers::Ignore);
    if (!hit || !Markable(hit->object, hit->body))
        hit = physics.Raycast(past, -engine::kUp, 3.0f, engine::kAllLayers,
                              engine::QueryTriggers::Ignore);
    if (!hit || !Markable(hit->object, hit->body)) return;
    engine::ObjectPools::Of(world).TakeCapped(BloodMark, hit->point + hit->normal * 0.01f,
                                              MarkRotation(hit->point, hit->normal), cap);
}
