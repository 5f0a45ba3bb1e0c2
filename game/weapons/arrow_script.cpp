#include "game/weapons/arrow_script.hpp"

#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"

void ArrowScript::Launch(float Speed) {
    flying = true;
    ArrowSpeed = Speed;
}

void ArrowScript::Rearm() {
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
    if (other.GetObject().CompareTag("Wall")) Stick();
}

// A later wall sticks the arrow again at the new spot; the event goes once.
void ArrowScript::Stick() {
    freeze_position = GetTransform().Position();
    freeze_rotation = GetTransform().Rotation();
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

void RotateShuriken::OnFrame() {
    if (StopRotating) return;
    GetTransform().Rotate(engine::kUp, kDegreesPerSecond * engine::Time::DeltaTime(),
                          engine::Space::Self);
}
