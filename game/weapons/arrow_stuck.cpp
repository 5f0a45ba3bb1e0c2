/*
 * Makes a physics-driven arrow stick to what it strikes. Each frame a ray is cast ahead of the
 * arrow, and a physics contact serves as the second way in. Either path freezes the body, moves
 * the arrow to the struck point, parents it to the struck object and disables the component, so
 * whichever comes first ends the work.
 */
#include "engine/audio/audio_source.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/weapons/arrow_script.hpp"

namespace {

engine::PhysicsWorld& PhysicsOf(engine::Component& component) {
    return component.GetObject().GetWorld().System<engine::PhysicsWorld>();
}

}  // namespace

// A kinematic body reports no velocity, so an arrow flown by its own code turns
// this off in its first frame.
float ArrowStuck::Speed() const {
    auto* body = GetComponent<engine::RigidBody>();
    return body ? glm::length(body->Velocity()) : 0.0f;
}

void ArrowStuck::OnFrame() {
    float speed = Speed();
    if (speed > kMinSpeed)
        LookAhead(speed);
    else
        SetEnabled(false);
}

void ArrowStuck::LookAhead(float speed) {
    engine::Transform& transform = GetTransform();
    // The ray's length is the distance flown in kLookAheadSeconds, so faster arrows look further.
    // layerMask alone decides what it can strike; OnContact's player test plays no part here.
    auto found =
        PhysicsOf(*this).Raycast(transform.Position(), transform.Forward(),
                                 speed * kLookAheadSeconds, static_cast<uint32_t>(layerMask));
    if (!found) {
        auto* body = GetComponent<engine::RigidBody>();
        // With nothing ahead, the arrow is turned along its velocity, so it noses over as its path
        // curves.
        transform.SetRotation(engine::LookRotation(body->Velocity(), engine::kUp));
        return;
    }
    hit = *found;
    PlayHitSound();
    if (hit.body) hit.body->AddForce(transform.Forward() * speed * kPushPerSpeed);
    Freeze();
    transform.SetPosition(hit.point);
    GetObject().SetParent(hit.object);
    SetEnabled(false);
}

void ArrowStuck::PlayHitSound() {
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) return;
    source->Stop();
    source->Clip = hitSound;
    source->Play();
}

void ArrowStuck::Freeze() {
    if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    auto* body = GetComponent<engine::RigidBody>();
    if (!body) return;
    body->FreezePositionX = body->FreezePositionY = body->FreezePositionZ = true;
    body->FreezeRotationX = body->FreezeRotationY = body->FreezeRotationZ = true;
}

// Never sticks to the player, whether recognised by tag or by layer.
void ArrowStuck::OnContact(const engine::Contact& contact) {
    engine::Object* struck = contact.struck_object;
    // Once LookAhead has stuck the arrow, the component is disabled and later contacts stop here.
    if (!IsActiveAndEnabled() || !struck || Speed() <= kContactMinSpeed) return;
    int player_layer = PhysicsOf(*this).LayerIndex("Player");
    if (struck->CompareTag("Player") || struck->Layer() == player_layer) return;
    Freeze();
    // Each pass overwrites the previous position, so the last contact point wins.
    for (const engine::ContactPoint& point : contact.Points())
        GetTransform().SetPosition(point.point);
    GetObject().SetParent(struck);
    SetEnabled(false);
}
