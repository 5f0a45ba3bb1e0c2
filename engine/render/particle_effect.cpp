#include "engine/render/particle_effect.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/object.hpp"
#include "engine/core/object_pool.hpp"
#include "engine/core/random.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_list.hpp"

namespace engine {
namespace {

// Spreads a seed over the generator's whole state (splitmix64's finaliser).
uint64_t Scramble(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// One PCG32 step: the next 32 random bits.
uint32_t NextBits(uint64_t& state) {
    uint64_t old = state;
    state = old * 6364136223846793005ull + 1442695040888963407ull;
    auto shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rotation = static_cast<uint32_t>(old >> 59u);
    return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleEffect::Play() {
    if (run_.emitting) return;
    Seed();
    run_.time = 0.0;
    run_.rate_owed = 0.0;
    run_.emitting = true;
    run_.played = true;
}

void ParticleEffect::Stop() {
    run_.emitting = false;
}

void ParticleEffect::Clear() {
    run_.particles.clear();
}

void ParticleEffect::Emit(int32_t count) {
    if (!run_.seeded) Seed();
    run_.played = true;
    for (int32_t i = 0; i < count && static_cast<int64_t>(run_.particles.size()) < MaxParticles;
         ++i)
        Spawn(0.0f);
}

void ParticleEffect::OnEnabled() {
    GetObject().GetWorld().System<RenderList>().Add(*this);
    if (PlayOnEnable) Play();
}

// A hidden effect shows nothing: it comes back empty, and plays again only
// if PlayOnEnable (or someone) says so.
void ParticleEffect::OnDisabled() {
    GetObject().GetWorld().System<RenderList>().Remove(*this);
    run_.particles.clear();
    run_.emitting = false;
    run_.played = false;
    run_.time = 0.0;
}

void ParticleEffect::OnFrame() {
    // The owning world's clock, which need not be the current world's.
    float seconds = GetObject().GetWorld().GetTime().DeltaTime();
    if (seconds > 0.0f) Advance(seconds);
    if (!DestroyWhenDone || !run_.played || IsPlaying() || !TreeDone()) return;
    // A copy that came from a pool goes back to it instead.
    World& world = GetObject().GetWorld();
    ObjectPools* pools = world.FindSystem<ObjectPools>();
    if (!pools || !pools->Give(GetObject())) world.Destroy(&GetObject());
}

bool ParticleEffect::TreeDone() const {
    bool done = true;
    GetObject().VisitTree([&](Object& object) {
        if (!done || !object.ActiveInHierarchy()) return false;
        for (const auto& component : object.Components()) {
            auto* effect = dynamic_cast<const ParticleEffect*>(component.get());
            if (effect && effect->IsActiveAndEnabled() && effect->IsPlaying()) done = false;
        }
        return done;
    });
    return done;
}

// Live particles first, then this frame's emission: a particle emitted partway
// through the frame is aged only by what is left of the frame.
void ParticleEffect::Advance(float seconds) {
    for (Particle& particle : run_.particles)
        Age(particle, seconds);
    std::erase_if(run_.particles, [](const Particle& p) { return p.age >= p.lifetime; });
    double left = seconds;
    while (left > 0.0 && run_.emitting) {
        // Written so that a NaN duration, which fails every comparison, counts as the least.
        const double duration = Duration > kMinDuration ? Duration : kMinDuration;
        const double to_end = std::max(0.0, duration - run_.time);
        const bool ends = left >= to_end;
        const double step = ends ? to_end : left;
        EmitDuring(run_.time, run_.time + step, static_cast<float>(left));
        left -= step;
        run_.time += step;
        if (!ends) continue;
        if (Looping) {
            run_.time = 0.0;
        } else {
            run_.emitting = false;
        }
    }
}

// Emission at cycle times in [from, to); `frame_left` is what remains of the
// frame at `from`, so a particle born at cycle time t is frame_left - (t - from) old.
void ParticleEffect::EmitDuring(double from, double to, float frame_left) {
    auto age_at = [&](double t) {
        return std::max(0.0f, frame_left - static_cast<float>(t - from));
    };
    // Past the cap the rest would be dropped anyway: no loop runs over them.
    auto room = [&] {
        return static_cast<double>(MaxParticles) - static_cast<double>(run_.particles.size());
    };
    for (const ParticleBurst& burst : Bursts) {
        if (burst.Time < from || burst.Time >= to) continue;
        for (int32_t i = 0; i < burst.Count && room() > 0; ++i)
            Spawn(age_at(burst.Time));
    }
    if (RateOverTime <= 0.0f) return;
    const double owed_before = run_.rate_owed;
    run_.rate_owed += (to - from) * RateOverTime;
    const double due = std::floor(run_.rate_owed);
    run_.rate_owed -= due;
    const double fits = room();
    for (double k = 0; k < std::min(due, fits); ++k)
        Spawn(age_at(from + (k + 1.0 - owed_before) / RateOverTime));
}

// The random draws are sequenced one statement each: the order in which the
// operands of one expression are evaluated is unspecified, and another
// compiler would then give other particles for the same seed.
void ParticleEffect::Spawn(float age) {
    if (static_cast<int64_t>(run_.particles.size()) >= MaxParticles) return;
    const Transform& transform = GetTransform();
    const float reach = EmitRadius * std::cbrt(NextUnit());
    const Vec3 offset = UnitVector();
    const Vec3 direction = ConeDirection();
    Particle particle;
    particle.position = transform.Position() + reach * offset;
    particle.velocity = transform.Rotation() * direction * (StartSpeed * Vary(SpeedVariation));
    particle.lifetime = StartLifetime * Vary(LifetimeVariation);
    particle.size_scale = Vary(SizeVariation);
    Age(particle, age);
    if (particle.age < particle.lifetime) run_.particles.push_back(particle);
}

// Uniform over the directions within Spread of +z (an even share of the cap's area).
Vec3 ParticleEffect::ConeDirection() {
    float spread = glm::radians(std::clamp(Spread, 0.0f, 180.0f));
    float cos_polar = 1.0f - NextUnit() * (1.0f - std::cos(spread));
    float sin_polar = std::sqrt(std::max(0.0f, 1.0f - cos_polar * cos_polar));
    float around = 2.0f * std::numbers::pi_v<float> * NextUnit();
    return {sin_polar * std::cos(around), sin_polar * std::sin(around), cos_polar};
}

// Uniform over every direction.
Vec3 ParticleEffect::UnitVector() {
    float cos_polar = 2.0f * NextUnit() - 1.0f;
    float sin_polar = std::sqrt(std::max(0.0f, 1.0f - cos_polar * cos_polar));
    float around = 2.0f * std::numbers::pi_v<float> * NextUnit();
    return {sin_polar * std::cos(around), sin_polar * std::sin(around), cos_polar};
}

// Constant acceleration: the position step is exact for any step length.
void ParticleEffect::Age(Particle& particle, float seconds) const {
    const Vec3 gravity{0.0f, -kGravity * GravityModifier, 0.0f};
    particle.age += seconds;
    particle.position += particle.velocity * seconds + 0.5f * gravity * seconds * seconds;
    particle.velocity += gravity * seconds;
    float life = particle.lifetime > 0.0f ? std::min(particle.age / particle.lifetime, 1.0f) : 1.0f;
    particle.size = (StartSize + (EndSize - StartSize) * life) * particle.size_scale;
    particle.color = Mix(StartColor, EndColor, life);
}

void ParticleEffect::Seed() {
    uint64_t seed = static_cast<uint32_t>(RandomSeed);
    if (RandomSeed == 0) {
        const uint64_t high = Random::Next();  // two statements: a fixed order of draws
        seed = (high << 32) | Random::Next();
    }
    run_.random_state = Scramble(seed);
    run_.seeded = true;
}

float ParticleEffect::NextUnit() {
    return static_cast<float>(NextBits(run_.random_state) >> 8) * (1.0f / 16777216.0f);
}

float ParticleEffect::Vary(float share) {
    float spread = std::clamp(share, 0.0f, 1.0f);
    return 1.0f + spread * (2.0f * NextUnit() - 1.0f);
}

}  // namespace engine
