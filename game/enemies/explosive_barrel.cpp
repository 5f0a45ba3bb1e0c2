#include "game/enemies/explosive_barrel.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/enemies/enemy_dismemberable.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/weapons/arrow_script.hpp"

namespace {

template <class T>
void Gather(engine::World& world, std::vector<engine::Ref<T>>& out) {
    for (T* found : world.FindAll<T>())
        out.emplace_back(found);
}

}  // namespace

void ExplosiveBarrel::OnCreated() {
    Source = GetObject().GetComponent<engine::AudioSource>();
    rb = GetObject().GetComponent<engine::RigidBody>();
    engine::World& world = GetObject().GetWorld();
    Gather(world, Bodies);
    Gather(world, Dismemberables);
    Gather(world, NearByEnemies);
    Gather(world, NearByBarrels);
}

void ExplosiveBarrel::OnContact(const engine::Contact& contact) {
    if (contact.struck_object && contact.struck_object->CompareTag("Bullet") && !exploded)
        Explode();
}

// The route's direction markers carry the "Arrow" tag too: only a projectile counts.
void ExplosiveBarrel::OnTriggerEnter(engine::Collider& other) {
    engine::Object& object = other.GetObject();
    if (object.CompareTag("Arrow") && object.GetComponent<ArrowScript>() && !exploded) Explode();
}

bool ExplosiveBarrel::Within(const engine::Component& other) const {
    return glm::distance(GetTransform().Position(), other.GetTransform().Position()) <
           ExplosionRadius;
}

void ExplosiveBarrel::Explode() {
    engine::World& world = GetObject().GetWorld();
    if (Particle) world.Instantiate(*Particle, GetTransform().Position(), engine::kIdentity);
    exploded = true;
    OnExplosion.Raise();
    if (Source && ExplosionSound) Source->PlayOneShot(ExplosionSound);
    // Its markings are part of it: nothing of the barrel is drawn any more.
    for (auto* renderer : GetObject().GetComponentsInChildren<engine::MeshRenderer>(true))
        renderer->SetEnabled(false);
    // Entries destroyed since the barrel was made (a sliced enemy) are skipped.
    for (const auto& dismemberable : Dismemberables)
        if (dismemberable && Within(*dismemberable)) dismemberable->ShootOffAllMembers();
    for (const auto& barrel : NearByBarrels)
        if (barrel && !barrel->exploded && Within(*barrel)) barrel->ExplodeWithDelay();
    for (const auto& enemy : NearByEnemies)
        if (enemy && Within(*enemy)) enemy->UpdateHealth(kEnemyDamage, nullptr, false, true);
    PushBodies();
}

// Gathered now, so bodies made since the barrel (released limbs) fly too.
void ExplosiveBarrel::PushBodies() {
    Bodies.clear();
    for (engine::RigidBody* body : GetObject().GetWorld().FindAll<engine::RigidBody>())
        Bodies.emplace_back(body);
    engine::Vec3 centre = GetTransform().Position();
    for (const engine::Ref<engine::RigidBody>& body : Bodies) {
        if (!body || body->GetObject().CompareTag("Barrel")) continue;
        body->Mass = kBodyMass;
        body->AddExplosionForce(ExplosionForce, centre, ExplosionRadius);
    }
}

void ExplosiveBarrel::ExplodeWithDelay() {
    StartRoutine(ExplosionDelayed());
}

// A barrel set off twice within its delay, or struck while it ran, has already
// gone up by the time the wait ends: it explodes once.
engine::Routine ExplosiveBarrel::ExplosionDelayed() {
    co_await engine::WaitSeconds{ExplosionDelay};
    if (!exploded) Explode();
}
