#pragma once
// A particle effect: bursts and steady emission from the object's position
// into a cone around its forward axis, simulated on the CPU in world space and
// scaled time (time scale 0 freezes it), whether or not anything draws it.
//
// One cycle lasts Duration seconds; a looping effect starts the next cycle at
// once, one that does not loop stops emitting and lets its particles finish.
// Randomness comes from the effect's own generator, seeded from RandomSeed or,
// when that is 0, from engine::Random at each Play: the same game seed gives
// the same particles.
//
// An effect copied from a template with DestroyWhenDone set removes its object
// once it has played and neither it nor any effect below it has anything left
// to show (a looping effect never finishes until it is stopped); a copy taken
// from ObjectPools goes back to its pool instead, switched off.

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

struct ParticleBurst {
    float Time = 0.0f;   // seconds into the cycle; bursts at or after Duration never fire
    int32_t Count = 10;  // 0..ParticleEffect::kMaxParticles
};

struct Particle {
    Vec3 position{0.0f};  // world space
    Vec3 velocity{0.0f};  // world units per second
    float size = 0.0f;    // world units across
    Color color;
    float age = 0.0f;         // seconds of scaled time since it was emitted
    float lifetime = 0.0f;    // seconds; it goes when its age reaches this
    float size_scale = 1.0f;  // its own share of the effect's size (SizeVariation)
};

class ParticleEffect : public Component {
  public:
    static constexpr float kGravity = 9.81f;  // units per second squared, along -y
    // Shorter cycles count as this long, so that a burst at 0 of a cycle of no
    // length still fires and a loop always moves on.
    static constexpr float kMinDuration = 0.01f;
    // Content limits: live particles an effect may keep (and a burst may emit),
    // and bursts per cycle. A looping effect runs up to 34 cycles in a frame, each
    // going over its bursts.
    static constexpr int32_t kMaxParticles = 10000;
    static constexpr std::size_t kMaxBursts = 64;

    float Duration = 1.0f;  // seconds of scaled time per cycle
    bool Looping = false;
    bool PlayOnEnable = true;
    bool DestroyWhenDone = false;
    float RateOverTime = 10.0f;  // particles per second while emitting
    std::vector<ParticleBurst> Bursts;
    int32_t MaxParticles = 1000;  // emission past this many live particles is dropped
    float StartLifetime = 1.0f;   // seconds
    float StartSpeed = 5.0f;      // units per second
    float StartSize = 0.1f;       // units across at birth...
    float EndSize = 0.1f;         // ...and at the end of its life, linearly between
    // Each particle's lifetime, speed and size are the value above times
    // 1 +- up to this share (0..1), drawn per particle.
    float LifetimeVariation = 0.0f;
    float SpeedVariation = 0.0f;
    float SizeVariation = 0.0f;
    float Spread = 25.0f;          // degrees from the forward axis; 180 emits every way
    float EmitRadius = 0.0f;       // particles start within this distance of the object
    float GravityModifier = 0.0f;  // times kGravity
    engine::Color StartColor;      // at birth...
    engine::Color EndColor{1.0f, 1.0f, 1.0f, 0.0f};  // ...and at the end of life
    int32_t RandomSeed = 0;  // 0: a new seed from engine::Random at each Play

    // Starts a cycle from its beginning, unless one is under way.
    void Play();
    // Ends emission; live particles finish their lives.
    void Stop();
    // Removes every live particle; emission goes on if it was going.
    void Clear();
    // Emits `count` particles at once, playing or not, as many as fit under MaxParticles.
    void Emit(int32_t count);

    bool IsEmitting() const { return run_.emitting; }
    // Emitting, or particles still alive.
    bool IsPlaying() const { return run_.emitting || !run_.particles.empty(); }
    // Seconds into the current cycle.
    float CycleTime() const { return static_cast<float>(run_.time); }
    const std::vector<Particle>& Particles() const { return run_.particles; }

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

  private:
    // What changes as it plays, which a copy does not take: it starts idle and empty.
    struct Run {
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) = delete;

        std::vector<Particle> particles;
        double time = 0.0;       // into the current cycle
        double rate_owed = 0.0;  // fraction of a particle carried to the next interval
        uint64_t random_state = 0;
        bool emitting = false;
        bool played = false;
        bool seeded = false;
    };

    void Advance(float seconds);
    void EmitDuring(double from, double to, float frame_left);
    void Spawn(float age);
    Vec3 ConeDirection();
    Vec3 UnitVector();
    void Age(Particle& particle, float seconds) const;
    bool TreeDone() const;
    void Seed();
    float NextUnit();  // [0, 1)
    float Vary(float share);

    Run run_;
};

}  // namespace engine
