#include "game/weapons/arrow_script.hpp"

#include <cmath>
#include <optional>

#include "engine/core/object_pool.hpp"
#include "engine/physics/physics_world.hpp"

#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"

void ArrowScript::Launch(float Speed) {
    ++flight_;
    flying = true;
    ArrowSpeed = Speed;
}

void ArrowScript::Rearm() {
    ++flight_;
    if (stuck) GetObject().SetTag(flying_tag_);
    stuck = false;
    time = 0.0f;
    ImpactSoundPlayed = false;
    if (Shuriken) Shuriken->StopRotating = false;
}

void ArrowScript::OnCreated() {
    if (Slicing) ChooseCut();
}

// Three chances in five of the slanted cut; the other two also turn the disc
// part so that it lies in the cutting plane. The vectors are the blade's own
// convention and are handed over unnormalised.
void ArrowScript::ChooseCut() {
    int draw = engine::Random::Range(-1, 4);
    engine::Vec3 direction{45.0f, 1.0f, 0.0f};
    if (draw == 2) {
        direction = {-1.0f, 1.0f, 0.0f};
        if (Shuriken) Shuriken->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
    } else if (draw == 3) {
        direction = {0.0f, 1.0f, 0.0f};
        if (Shuriken) {
            Shuriken->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
            Shuriken->Vertical = true;
        }
    }
    if (Slicer) Slicer->CuttingDirection = direction;
}

void ArrowScript::OnFrame() {
    if (stuck) GetTransform().SetPositionAndRotation(freeze_position, freeze_rotation);
    if (flying) Fly(engine::Time::DeltaTime());
}

// The rotation stays as launched: the arrow keeps pointing along its launch
// direction while its path bends down.
void ArrowScript::Fly(float frame_seconds) {
    time += frame_seconds + kFallPerFrame;
    engine::Transform& transform = GetTransform();
    engine::Vec3 position = transform.Position() + transform.Forward() * frame_seconds * ArrowSpeed;
    position.y -= time * FallMultiplier * frame_seconds;
    transform.SetPosition(position);
}

void ArrowScript::OnTriggerEnter(engine::Collider& other) {
    if (other.GetObject().CompareTag("Wall")) Stick(&other);
}

bool ArrowScript::IsOn(uint32_t flight) const {
    const engine::Object& object = GetObject();
    return flight == flight_ && object.ActiveInHierarchy() && !object.IsDestroyRequested();
}

// An arrow flown by physics (a pooled one) keeps its velocity into the wall: each
// step would carry it, and whatever hangs from it, a step's flight deeper before
// the frame puts it back. Stuck, it is kinematic and still until fired again.
void ArrowScript::Halt() {
    auto* body = GetComponent<engine::RigidBody>();
    if (!body || body->IsKinematic) return;
    body->SetVelocity(engine::Vec3(0.0f));
    body->SetAngularVelocity(engine::Vec3(0.0f));
    body->IsKinematic = true;
}

// A later wall sticks the arrow again at the new spot; the event goes once.
void ArrowScript::Stick(const engine::Collider* wall) {
    Halt();
    std::optional<engine::RaycastHit> surface = wall ? FindSurface(*wall) : std::nullopt;
    if (surface)
        GetTransform().SetPosition(surface->point +
                                   GetTransform().Forward() * (kEmbedDepth - TipOffset));
    freeze_position = GetTransform().Position();
    freeze_rotation = GetTransform().Rotation();
    if (!stuck && surface) LeaveMark(*surface);
    if (!stuck) flying_tag_ = GetObject().Tag();
    stuck = true;
    flying = false;
    GetObject().SetTag(engine::kUntagged);
    if (Shuriken) Shuriken->StopRotating = true;
    if (ParticleOnImpact && Particle) Particle->Play();
    if (ImpactSoundPlayed) return;
    ArrowImpact.Raise();
    ImpactSoundPlayed = true;
}

// A frame's flight (or a physics step's) may carry the tip well into the wall, or
// through a thin one, and a body the arrow carries with it: the surface is where
// the arrow's line meets the wall, found by a ray from behind the arrow. Bodies
// in the way (what the arrow carries) are passed over.
std::optional<engine::RaycastHit> ArrowScript::FindSurface(const engine::Collider& wall) {
    const engine::Vec3 forward = GetTransform().Forward();
    const engine::Vec3 from = GetTransform().Position() - forward * kMarkSearch;
    engine::PhysicsWorld& physics = GetObject().GetWorld().System<engine::PhysicsWorld>();
    physics.RaycastAll(surface_hits_, from, forward, kMarkSearch + TipOffset, engine::kAllLayers,
                       engine::QueryTriggers::Ignore);
    for (const engine::RaycastHit& hit : surface_hits_)
        if (hit.collider == &wall) return hit;
    return std::nullopt;
}

void ArrowScript::LeaveMark(const engine::RaycastHit& surface) {
    if (!Mark || MaxMarks <= 0) return;
    const engine::Vec3 normal = surface.normal;
    const engine::Vec3 up = std::abs(normal.y) > 0.9f ? engine::kForward : engine::kUp;
    engine::ObjectPools::Of(GetObject().GetWorld())
        .TakeCapped(Mark, surface.point + normal * 0.01f, engine::LookRotation(-normal, up),
                    static_cast<std::size_t>(MaxMarks));
}

void RotateShuriken::OnFrame() {
    if (StopRotating) return;
    GetTransform().Rotate(engine::kUp, kDegreesPerSecond * engine::Time::DeltaTime(),
                          engine::Space::Self);
}
