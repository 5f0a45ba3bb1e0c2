#pragma once
// Arrows, slicing arrows and discs. A launched arrow flies under its own code
// (its rigid body kinematic) along its forward axis with a fall that grows with
// time and with the number of frames, passes through everything but objects
// tagged "Wall", and sticks in those for the rest of the scene, its tip just
// inside the wall's surface (TipOffset ahead of its origin).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object_template.hpp"
#include "engine/kits/blade.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/particle_effect.hpp"

class RotateShuriken;

class ArrowScript : public engine::Component {
  public:
    // Added to the fall clock every frame on top of the frame time.
    static constexpr float kFallPerFrame = 0.01f;

    static inline engine::Event<> ArrowImpact;  // the first time an arrow sticks

    float Damage = 0.0f;
    bool RotationStabilized = false;               // kept for data; no behaviour uses it
    engine::Ref<engine::Object> CurrentTransform;  // kept for data; no behaviour uses it
    engine::Ref<engine::ParticleEffect> Particle;
    engine::Vec3 freeze_position{0.0f};
    engine::Quat freeze_rotation{engine::kIdentity};
    bool stuck = false;
    bool flying = false;
    float ArrowSpeed = 0.0f;     // units per second
    bool stuckinplayer = false;  // kept for data; no behaviour uses it
    float FallMultiplier = 0.0f;
    float time = 0.0f;  // the fall clock, seconds plus kFallPerFrame per frame
    float Force = 0.0f;
    bool ImpactSoundPlayed = false;
    bool Slicing = false;
    engine::Ref<engine::SlicingBlade> Slicer;  // required when Slicing
    bool ParticleOnImpact = false;
    engine::Ref<RotateShuriken> Shuriken;
    // Left where the arrow first sticks in a wall: a mark on the wall's surface
    // where the arrow's line (its tip TipOffset ahead of its origin) meets it;
    // from a pool of at most MaxMarks.
    engine::TemplateRef Mark;
    float TipOffset = 0.0f;
    int32_t MaxMarks = 24;

    // Starts the flight from the current position along the current forward axis.
    void Launch(float Speed);
    // A pooled arrow fired again: it leaves the wall it stuck in, carries its own
    // tag again (limbs and barrels react to it), falls afresh and may stick again,
    // with its impact heard again.
    void Rearm();

    // Numbers the arrow's flights: a new one at every launch or pooled shot. What
    // an arrow carries or pins belongs to one flight and is let go once IsOn says
    // the arrow has left it (fired again, or taken back into its pool).
    uint32_t Flight() const { return flight_; }
    bool IsOn(uint32_t flight) const;

  protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void ChooseCut();
    void Fly(float frame_seconds);
    void Stick(const engine::Collider* wall);
    std::optional<engine::RaycastHit> FindSurface(const engine::Collider& wall);
    void LeaveMark(const engine::RaycastHit& surface);
    static constexpr float kMarkSearch = 1.5f;   // metres behind the arrow the ray starts
    static constexpr float kEmbedDepth = 0.05f;  // metres the tip goes into the wall

    void Halt();

    std::string flying_tag_;  // the tag it gave up when it stuck
    std::vector<engine::RaycastHit> surface_hits_;
    uint32_t flight_ = 0;
};

// Spins a disc about its own up axis while it flies.
class RotateShuriken : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = 900.0f;  // game time

    bool StopRotating = false;
    bool Vertical = false;  // set upright at creation; the spin axis is the same

  protected:
    void OnFrame() override;
};

// For arrows flown by physics: looks ahead along the velocity and pins the
// arrow into what it is about to hit. Disables itself for good once the arrow
// sticks or slows to kMinSpeed.
class ArrowStuck : public engine::Component {
  public:
    static constexpr float kMinSpeed = 0.5f;          // units per second
    static constexpr float kLookAheadSeconds = 0.2f;  // ray length = speed x this
    static constexpr float kPushPerSpeed = 10.0f;     // force = forward x speed x this
    static constexpr float kContactMinSpeed = 5.0f;

    engine::RaycastHit hit;
    engine::ClipRef hitSound;
    int32_t layerMask = 0;  // bits of the layers the look-ahead can hit

  protected:
    void OnFrame() override;
    void OnContact(const engine::Contact& contact) override;

  private:
    float Speed() const;
    void LookAhead(float speed);
    void PlayHitSound();
    void Freeze();
};
