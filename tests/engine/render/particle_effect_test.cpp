// Particle effects: emission, lifetimes, motion, looping, stopping, self-removal
// and frozen time, stepped frame by frame at 60 frames per second.

#include "engine/render/particle_effect.hpp"

#include <algorithm>
#include <functional>

#include "engine/core/object_pool.hpp"
#include "engine/core/random.hpp"
#include "engine/data/operations.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

using engine::Particle;
using engine::ParticleEffect;
using engine::Vec3;
using testing::ElementsAre;

// The tests here build an effect, step the world a known number of frames and compare its
// particles with counts and positions worked out by hand. Nearly every expected number comes from
// frames / 60, so changing a frame count, rate or duration means redoing that sum. Particles
// appear in two ways: through emission as steps pass, or at once through Emit. ParticleTest makes
// single effects through Effect(); DoneEffects builds on it with templates whose copies leave the
// scene when finished, and counts the scene's objects instead of particles.
constexpr float kGravity = ParticleEffect::kGravity;

class ParticleTest : public RenderTest {
  protected:
    // An effect that emits nothing until `set` asks for it, made live (and so
    // playing, if PlayOnEnable) only once its fields are set.
    ParticleEffect* Effect(const std::function<void(ParticleEffect&)>& set,
                           engine::Object* parent = nullptr) {
        engine::Object* object = Make("Effect", parent);
        object->SetActive(false);
        auto* effect = object->AddComponent<ParticleEffect>();
        // Without a steady rate, what a test counts comes from its own bursts, rate or Emit calls.
        // Ten seconds of life outlasts the frames stepped before those counts, so a count equals
        // the number emitted. Both are set before `set` runs, so a test can override them.
        effect->RateOverTime = 0;
        effect->StartLifetime = 10;
        set(*effect);
        object->SetActive(true);
        return effect;
    }
    std::size_t Count(const ParticleEffect* effect) const { return effect->Particles().size(); }
};

// Each entry steps further and gives the running total. Frame 30 is 0.5 s, just short of the burst
// at 0.51; frame 31 is 0.517 s, so 30 becomes 40. Frame 91 is well past 1.0 s and the count is
// still 40: a burst at the very end of a cycle that does not loop does not fire.
TEST_F(ParticleTest, BurstsFireAtTheirTimesWithinTheCycle) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) {
        e.Bursts = {{0.0f, 30}, {0.51f, 10}, {1.0f, 99}};  // the last is at the cycle's end
    });
    EXPECT_EQ(Count(effect), 0u);  // nothing before the first frame
    const struct {
        int frames;
        std::size_t count;
    } checks[] = {{1, 30}, {29, 30}, {1, 40}, {60, 40}, {60, 40}};
    int frame = 0;
    for (const auto& check : checks) {
        Step(check.frames);
        frame += check.frames;
        EXPECT_EQ(Count(effect), check.count) << "after frame " << frame;
    }
    EXPECT_FALSE(effect->IsEmitting());
    EXPECT_TRUE(effect->IsPlaying());  // its particles live on
}

// The count is the rate times the time, rounded down: 10 per second over 33 frames is 10 * 0.55 =
// 5.5, so 5 particles. The uncapped cases end on a clear fraction, which keeps float rounding from
// tipping a count to the next whole number.
TEST_F(ParticleTest, EmissionOverTimeGivesTheRateTimesTheTime) {
    const struct {
        float rate;
        int frames;
        std::size_t count;
        float duration;
        int32_t max_particles;
    } cases[] = {
        {10, 33, 5, 5, 1000},         // 5.5 due
        {100, 10, 16, 5, 1000},       // 16.7 due
        {45, 101, 75, 5, 1000},       // 75.75 due
        {100, 60, 50, 0.505f, 1000},  // emission ends with the cycle at 50.5
        {1000, 60, 50, 5, 50},        // capped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ParticleEffect* effect = Effect([&](ParticleEffect& e) {
            e.RateOverTime = c.rate;
            e.Duration = c.duration;
            e.MaxParticles = c.max_particles;
        });
        Step(c.frames);
        EXPECT_EQ(Count(effect), c.count);
        // Every case adds its own effect to the same world, so the finished one is taken out
        // before the next begins.
        World().Destroy(&effect->GetObject());
    }
}

// The first particle is due one interval after the start, not at time zero. At 240 per second they
// are born at 1/240, 2/240, 3/240 and 4/240 s, and the frame ends at 4/240, so their ages are 3,
// 2, 1 and 0 quarters of a frame.
TEST_F(ParticleTest, ParticlesEmittedWithinAFrameAreAgedOnlyByTheRestOfIt) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) {
        e.RateOverTime = 240;  // four per frame, a quarter of a frame apart
        e.Spread = 0;
        e.StartSpeed = 6;
    });
    Step();
    ASSERT_EQ(Count(effect), 4u);
    const float quarter = 1.0f / 240;
    for (int i = 0; i < 4; ++i) {
        const Particle& p = effect->Particles()[static_cast<std::size_t>(i)];
        EXPECT_NEAR(p.age, (3 - i) * quarter, 1e-6f) << i;
        // Position has to agree with age: at speed 6 the oldest, 0.0125 s old, is already 0.075
        // along +z, while the newest is still at the origin. Moving all four by a whole frame
        // would put them at 0.1.
        ExpectNear(p.position, {0, 0, 6 * p.age}, 1e-5f);
    }
}

TEST_F(ParticleTest, ParticlesGoWhenTheirLifetimeEnds) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) {
        e.Bursts = {{0.0f, 10}};
        e.StartLifetime = 0.46f;
        // Emission is over long before the particles die, so IsPlaying() at the checks below
        // depends on the live particles alone.
        e.Duration = 0.1f;
    });
    Step(27);  // 0.45 s old
    EXPECT_EQ(Count(effect), 10u);
    EXPECT_TRUE(effect->IsPlaying());
    Step(1);  // 0.467 s old
    EXPECT_EQ(Count(effect), 0u);
    EXPECT_FALSE(effect->IsPlaying());

    ParticleEffect* varied = Effect([](ParticleEffect& e) {
        e.Bursts = {{0.0f, 200}};
        e.StartLifetime = 2;
        // The variation is a share of the start value to either side: 2 s with 0.5 gives 1 to 3 s.
        // One step is enough to fire the burst and too short for any of the 200 to die, so the
        // extremes are taken over all of them.
        e.LifetimeVariation = 0.5f;
    });
    Step();
    auto [shortest, longest] = std::minmax_element(
        varied->Particles().begin(), varied->Particles().end(),
        [](const Particle& a, const Particle& b) { return a.lifetime < b.lifetime; });
    EXPECT_GE(shortest->lifetime, 1.0f);
    EXPECT_LE(longest->lifetime, 3.0f);
    EXPECT_GT(longest->lifetime - shortest->lifetime, 1.5f);  // the range is used
}

// The expected values are the closed formulas for uniform acceleration, with kGravity taken as a
// positive, downward size. Adding up velocity frame by frame would differ from them by about fall
// * t / 120 at this frame rate, so the motion must not depend on the step length.
TEST_F(ParticleTest, GravityBendsTheFlightExactlyAsUniformAcceleration) {
    for (float modifier : {0.0f, 1.0f, 2.5f}) {
        SCOPED_TRACE(modifier);
        ParticleEffect* effect = Effect([&](ParticleEffect& e) {
            e.Bursts = {{0.0f, 1}};
            e.Spread = 0;
            e.StartSpeed = 4;
            e.GravityModifier = modifier;
        });
        // The burst waits for the first frame, so a position set after the effect goes live but
        // before Step is still where the particle starts. After 0.5 s at speed 4 its z is 3 + 2 =
        // 5.
        effect->GetTransform().SetPosition({1, 2, 3});
        Step(30);
        ASSERT_EQ(Count(effect), 1u);
        const Particle& p = effect->Particles()[0];
        const float t = p.age, fall = kGravity * modifier;
        EXPECT_NEAR(t, 0.5f, 1e-5f);
        ExpectNear(p.position, Vec3(1, 2, 3) + Vec3(0, -0.5f * fall * t * t, 4 * t), 1e-4f);
        ExpectNear(p.velocity, {0, -fall * t, 4}, 1e-4f);
        World().Destroy(&effect->GetObject());
    }
}

// Spread is measured from the axis to the edge of the cone, so 30 allows 30 degrees to each side
// and 180 covers every direction. The upper bound is checked per particle, the lower one on the
// widest of 500.
TEST_F(ParticleTest, DirectionsStayWithinTheSpreadAroundTheObjectsForward) {
    const struct {
        float spread;
        float widest_at_least;  // the cone is filled, not just its axis
    } cases[] = {{0, 0}, {30, 27}, {90, 85}, {180, 170}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spread);
        ParticleEffect* effect = Effect([&](ParticleEffect& e) { e.Spread = c.spread; });
        effect->GetTransform().SetEulerAngles({0, 90, 0});  // forward is +x
        // Emit creates its particles at once, without a frame, so the velocities read below are
        // the starting ones and no gravity has touched them.
        effect->Emit(500);
        float widest = 0;
        for (const Particle& p : effect->Particles()) {
            EXPECT_NEAR(glm::length(p.velocity), effect->StartSpeed, 1e-4f);
            // Rounding can lift the dot product of two unit vectors slightly above 1, where acos
            // gives NaN, hence the clamp. Just below 1 acos is very steep: a single float step,
            // 6e-8, already reads as 0.02 degrees, which is why the bound below allows 0.05 even
            // for a spread of 0.
            float angle = glm::degrees(std::acos(
                std::clamp(glm::dot(glm::normalize(p.velocity), Vec3(1, 0, 0)), -1.0f, 1.0f)));
            EXPECT_LE(angle, c.spread + 0.05f);
            widest = std::max(widest, angle);
        }
        EXPECT_GE(widest, c.widest_at_least);
        World().Destroy(&effect->GetObject());
    }
}

TEST_F(ParticleTest, StartValuesVaryWithinTheirSharesAndStartWithinTheRadius) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) {
        e.StartSpeed = 5;
        e.SpeedVariation = 0.5f;
        e.StartSize = 2;
        // With equal start and end sizes a particle's age does not alter its size, so any
        // difference comes from SizeVariation: 2 * (1 ± 0.25) is 1.5 to 2.5. Speed works the same
        // way, 5 * (1 ± 0.5) giving 2.5 to 7.5.
        e.EndSize = 2;
        e.SizeVariation = 0.25f;
        e.EmitRadius = 2;
    });
    effect->GetTransform().SetPosition({0, 10, 0});
    effect->Emit(300);
    float farthest = 0;
    for (const Particle& p : effect->Particles()) {
        EXPECT_GE(glm::length(p.velocity), 2.5f - 1e-4f);
        EXPECT_LE(glm::length(p.velocity), 7.5f + 1e-4f);
        EXPECT_GE(p.size, 1.5f - 1e-5f);
        EXPECT_LE(p.size, 2.5f + 1e-5f);
        // No frame has passed since Emit, so this is the distance from the object at birth, before
        // speed adds to it.
        float reach = glm::distance(p.position, Vec3(0, 10, 0));
        EXPECT_LE(reach, 2.0f + 1e-5f);
        farthest = std::max(farthest, reach);
    }
    EXPECT_GT(farthest, 1.8f);
}

TEST_F(ParticleTest, SizeAndColourGoFromStartToEndOverEachLife) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) {
        e.RateOverTime = 30;
        e.StartLifetime = 1;
        e.StartSize = 1;
        e.EndSize = 3;
        e.StartColor = {1, 0, 0, 1};
        e.EndColor = {0, 0, 1, 0};
    });
    Step(40);
    // 40 frames at 30 per second make about 20 particles with ages from near 0 to 0.63 s. The
    // check keeps the loop from passing on an empty list and makes sure it sees many stages of
    // life. A particle halfway through has size 2, red 0.5 and alpha 0.5.
    ASSERT_GT(Count(effect), 15u);
    for (const Particle& p : effect->Particles()) {
        const float life = p.age / p.lifetime;
        EXPECT_NEAR(p.size, 1 + 2 * life, 1e-5f);
        EXPECT_NEAR(p.color.r, 1 - life, 1e-5f);
        EXPECT_NEAR(p.color.b, life, 1e-5f);
        EXPECT_NEAR(p.color.a, 1 - life, 1e-5f);
    }
}

TEST_F(ParticleTest, ALoopingEffectStartsEachCycleAgain) {
    ParticleEffect* looping = Effect([](ParticleEffect& e) {
        e.Duration = 0.3f;
        e.Looping = true;
        // A cycle of 0.3 s is exactly 18 frames, so a burst at time 0 would fall right on a frame
        // edge. At 0.01 s it falls inside a frame: the second, at 0.31 s, belongs to frame 19,
        // which ends at 0.317 s.
        e.Bursts = {{0.01f, 5}};
    });
    const struct {
        int frames;
        std::size_t count;
    } checks[] = {{1, 5}, {18, 10}, {18, 15}, {17, 15}, {1, 20}};  // bursts at .01, .31, .61, .91 s
    int frame = 0;
    for (const auto& check : checks) {
        Step(check.frames);
        frame += check.frames;
        EXPECT_EQ(Count(looping), check.count) << "after frame " << frame;
    }
    Step(600);
    EXPECT_TRUE(looping->IsEmitting());
    // The cycle time wraps instead of growing: after more than ten seconds it is still below one
    // Duration.
    EXPECT_LT(looping->CycleTime(), 0.3f);

    // A cycle of no length counts as the shortest one, looping or not.
    for (bool loops : {true, false}) {
        SCOPED_TRACE(loops);
        ParticleEffect* instant = Effect([&](ParticleEffect& e) {
            e.Duration = 0;
            e.Looping = loops;
            e.Bursts = {{0.0f, 1}};
        });
        Step(5);  // 0.083 s: cycles begin every 0.01 s
        // Several cycles can begin within one frame, and each fires its burst. Those starting at
        // 0, 0.01 and so on up to 0.08 s make 9 in 0.083 s. Without looping there is a single
        // cycle and a single burst.
        EXPECT_EQ(Count(instant), loops ? 9u : 1u);
        World().Destroy(&instant->GetObject());
    }
}

TEST_F(ParticleTest, StopEndsEmissionAndLetsLiveParticlesFinish) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) {
        e.RateOverTime = 50;
        e.StartLifetime = 0.5f;
        e.Bursts = {{0.0f, 3}};
    });
    Step(15);
    effect->Stop();
    EXPECT_FALSE(effect->IsEmitting());
    EXPECT_TRUE(effect->IsPlaying());
    const std::size_t stopped_with = Count(effect);
    // Particles are kept in order of birth, and none has reached 0.5 s by the next frame, so
    // front() is the same particle in both readings.
    const float oldest = effect->Particles().front().age;
    Step();
    EXPECT_LE(Count(effect), stopped_with);
    EXPECT_GT(effect->Particles().front().age, oldest);  // still moving on
    // That makes 31 frames, 0.517 s, since Stop. Even a particle born in the last frame before it
    // has then outlived its 0.5 s.
    Step(30);
    EXPECT_EQ(Count(effect), 0u);
    EXPECT_FALSE(effect->IsPlaying());

    // Playing again starts a fresh cycle: its bursts fire again.
    effect->Play();
    Step();
    // The fraction owed from the first run must not carry over. 15 frames at 50 per second came to
    // 12.5, leaving half a particle; added to the 0.83 of this frame it would give a fourth
    // particle one frame early.
    EXPECT_EQ(Count(effect), 3u);  // the burst; 50/s owes 0.83 of one after a frame
    Step();
    EXPECT_EQ(Count(effect), 4u);
}

TEST_F(ParticleTest, PlayingWhilePlayingGoesOnAndClearEmptiesWithoutStopping) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) {
        e.Duration = 2;
        e.Bursts = {{0.0f, 20}};
        e.RateOverTime = 60;
    });
    Step(30);
    const float time = effect->CycleTime();
    // Play on an effect that is already emitting does not restart it. A restart would set
    // CycleTime back and fire the 20 again; instead the total is one burst plus one particle for
    // each of the 31 frames.
    effect->Play();
    Step();
    EXPECT_GT(effect->CycleTime(), time);
    EXPECT_EQ(Count(effect), 20u + 31u);  // no second burst

    effect->Clear();
    EXPECT_EQ(Count(effect), 0u);
    EXPECT_TRUE(effect->IsEmitting());
    Step(2);
    // Clear removes particles but leaves the cycle where it was: two more frames give two
    // particles, and the burst at time 0 does not come back.
    EXPECT_EQ(Count(effect), 2u);
}

TEST_F(ParticleTest, BurstsPastMaxParticlesAreDropped) {
    const struct {
        int32_t max_particles;
        std::size_t count;
    } cases[] = {{40, 40}, {0, 0}, {-3, 0}, {1000, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_particles);
        ParticleEffect* effect = Effect([&](ParticleEffect& e) {
            e.Bursts = {{0.0f, 100}};
            e.MaxParticles = c.max_particles;
        });
        Step();
        EXPECT_EQ(Count(effect), c.count);
        effect->Emit(5);
        // Emit obeys the same limit as bursts: 40 stays 40, while 100 under a limit of 1000
        // becomes 105. The inner max matters for -3, which would turn into a huge number as size_t
        // and let the expected count be 5 instead of 0.
        EXPECT_EQ(Count(effect), std::min<std::size_t>(c.count + 5, std::max(0, c.max_particles)));
        World().Destroy(&effect->GetObject());
    }
}

TEST_F(ParticleTest, TimeScaleZeroFreezesParticlesAndEmission) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) {
        e.RateOverTime = 20;
        e.GravityModifier = 1;
    });
    Step(20);
    // This has to be a copy, since Particles() gives the effect's own list, which goes on changing
    // with later frames.
    const std::vector<Particle> before = effect->Particles();
    World().GetTime().SetTimeScale(0);
    Step(30);
    ASSERT_EQ(Count(effect), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Exact equality is meant here: with no time passing, not even a rounding error may creep
        // in. Had the 30 frames counted, 20 per second would also have added 10 particles.
        EXPECT_EQ(effect->Particles()[i].age, before[i].age);
        EXPECT_EQ(effect->Particles()[i].position, before[i].position);
    }
    World().GetTime().SetTimeScale(0.5f);
    Step();
    EXPECT_NEAR(effect->Particles()[0].age - before[0].age, 0.5f / 60, 1e-6f);
}

TEST_F(ParticleTest, HidingAnEffectEmptiesItAndShowingItPlaysItAgain) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) { e.Bursts = {{0.0f, 8}}; });
    Step(5);
    effect->GetObject().SetActive(false);
    // Hiding empties the effect at once, with no frame in between. The 8 counted after showing it
    // again are therefore all from the new burst; leftovers would make it 16.
    EXPECT_EQ(Count(effect), 0u);
    EXPECT_FALSE(effect->IsPlaying());
    effect->GetObject().SetActive(true);
    Step();
    EXPECT_EQ(Count(effect), 8u);

    ParticleEffect* quiet = Effect([](ParticleEffect& e) {
        e.PlayOnEnable = false;
        e.Bursts = {{0.0f, 8}};
    });
    // An effect that has not been played does not use up its cycle. Its burst at time 0 still
    // fires in the first frame after Play, although five frames have gone by.
    Step(5);
    EXPECT_FALSE(quiet->IsPlaying());
    quiet->Play();
    Step();
    EXPECT_EQ(Count(quiet), 8u);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    auto spray = [](int32_t seed) {
        // The seed is captured by value because the returned function runs after `spray` has
        // returned and its parameter is gone.
        return [seed](ParticleEffect& e) {
            e.RateOverTime = 100;
            e.Spread = 60;
            e.SpeedVariation = 0.5f;
            e.LifetimeVariation = 0.5f;
            e.GravityModifier = 1;
            e.RandomSeed = seed;
        };
    };
    // Floats are compared exactly, since a replay has to repeat the same draws and the same
    // arithmetic, not merely come close.
    auto same = [](const std::vector<Particle>& a, const std::vector<Particle>& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const Particle& x, const Particle& y) {
                   return x.position == y.position && x.velocity == y.velocity &&
                          x.lifetime == y.lifetime;
               });
    };
    // From the game's seed: the same seed replays, another copy differs.
    engine::Random::Seed(7);
    ParticleEffect* first = Effect(spray(0));
    ParticleEffect* sibling = Effect(spray(0));
    Step(20);
    const std::vector<Particle> first_run = first->Particles();
    EXPECT_FALSE(same(first_run, sibling->Particles()));
    World().Destroy(&first->GetObject());
    World().Destroy(&sibling->GetObject());
    Step();
    engine::Random::Seed(7);
    ParticleEffect* replay = Effect(spray(0));
    // The second effect is made again so that the game's generator is drawn from just as in the
    // first run. `replay` must also be the first one created after Seed(7), as `first` was,
    // because a seed of 0 takes its randomness from that generator.
    Effect(spray(0));
    Step(20);
    EXPECT_TRUE(same(first_run, replay->Particles()));

    // A fixed seed repeats whatever the game's generator has done.
    ParticleEffect* fixed_a = Effect(spray(42));
    // Moving the game's generator on between the two would separate effects seeded from it; with a
    // seed of 42 both must still match.
    engine::Random::Next();
    ParticleEffect* fixed_b = Effect(spray(42));
    Step(20);
    EXPECT_TRUE(same(fixed_a->Particles(), fixed_b->Particles()));
}

TEST_F(ParticleTest, OperationsAreCalledByName) {
    ParticleEffect* effect = Effect([](ParticleEffect& e) { e.PlayOnEnable = false; });
    const engine::Json three = 3;
    // Emit works on an effect that has not been played, and the argument goes in as a pointer to a
    // JSON value. Operations without an argument get nullptr below.
    EXPECT_EQ(engine::InvokeOperation(effect->GetObject(), "Emit", &three, registry_), 1);
    EXPECT_EQ(Count(effect), 3u);
    engine::InvokeOperation(effect->GetObject(), "Play", nullptr, registry_);
    EXPECT_TRUE(effect->IsEmitting());
    engine::InvokeOperation(effect->GetObject(), "Stop", nullptr, registry_);
    EXPECT_FALSE(effect->IsEmitting());
    engine::InvokeOperation(effect->GetObject(), "Clear", nullptr, registry_);
    // After Stop the three particles would keep the effect playing for ten seconds. Clear takes
    // them away, and with emission already ended nothing is left to play.
    EXPECT_FALSE(effect->IsPlaying());
}

// Copies of effect templates, counted as objects in the scene.
class DoneEffects : public ParticleTest {
  protected:
    std::size_t Objects() { return World().ActiveScene().ObjectCount(); }

    // The template's effect is finished once its cycle (0.2 s) is over and its particles are gone
    // (0.3 s when `lifetime` is 0.3). Tests count objects after calling this, so whatever the
    // template adds itself is already in their starting number.
    std::shared_ptr<engine::ObjectTemplate> Puff(float lifetime) {
        auto source = World().CreateTemplate("Puff");
        auto* effect = source->Root().AddComponent<ParticleEffect>();
        effect->Duration = 0.2f;
        effect->RateOverTime = 0;
        effect->Bursts = {{0.0f, 5}};
        effect->StartLifetime = lifetime;
        effect->DestroyWhenDone = true;
        return source;
    }
};

TEST_F(DoneEffects, CopiesRemoveThemselvesOnceTheirParticlesAreGone) {
    auto puff = Puff(0.3f);
    const std::size_t before = Objects();
    for (Vec3 at : {Vec3(0, 0, 5), Vec3(3, 1, 0), Vec3(-2, 0, 9)})
        World().Instantiate(*puff, at, engine::kIdentity);
    EXPECT_EQ(Objects(), before + 3);
    Step(17);  // 0.28 s: the cycle is over, the particles are not
    EXPECT_EQ(Objects(), before + 3);
    Step(2);  // 0.32 s
    EXPECT_EQ(Objects(), before);
    EXPECT_TRUE(
        puff->Root().GetComponent<ParticleEffect>()->DestroyWhenDone);  // the template stays
}

// A copy taken from a pool goes back to it when done, switched off, and plays
// afresh when taken again.
TEST_F(DoneEffects, PooledCopiesGoBackToTheirPoolAndPlayAgain) {
    auto puff = Puff(0.3f);
    const std::size_t before = Objects();
    engine::ObjectPools& pools = engine::ObjectPools::Of(World());
    engine::Object* copy = pools.Take(puff, {0, 0, 5}, engine::kIdentity);
    Step(19);  // 0.32 s: done
    EXPECT_EQ(Objects(), before + 1);
    // The object stays in the scene, so the count remains one higher than before, but it is
    // switched off and listed as free. The next Take hands out the same pointer instead of making
    // a new object.
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(pools.FreeCount(*puff), 1u);
    EXPECT_EQ(pools.Take(puff, {1, 0, 0}, engine::kIdentity), copy);
    Step();
    auto* effect = copy->GetComponent<ParticleEffect>();
    EXPECT_EQ(effect->Particles().size(), 5u);
    EXPECT_NEAR(effect->Particles().front().position.x, 1.0f, 0.5f);  // at the new place
}

TEST_F(DoneEffects, ACopyWaitsForTheEffectsBelowIt) {
    auto puff = Puff(0.3f);
    // The child does not ask for its own removal; the DestroyWhenDone of the root covers both
    // objects. The root's particles are gone after 0.3 s, yet at frame 30 (0.5 s) it still waits
    // for the smoke, which ends at 1 s. Frame 62 is 1.03 s.
    auto* smoke = puff->CreateObject("Smoke", &puff->Root())->AddComponent<ParticleEffect>();
    smoke->RateOverTime = 0;
    smoke->Bursts = {{0.0f, 2}};
    smoke->StartLifetime = 1;
    const std::size_t before = Objects();
    World().Instantiate(*puff, {0, 0, 0}, engine::kIdentity);
    EXPECT_EQ(Objects(), before + 2);
    Step(30);
    EXPECT_EQ(Objects(), before + 2);
    Step(32);
    EXPECT_EQ(Objects(), before);
}

TEST_F(DoneEffects, LoopingOrUnplayedCopiesStayUntilTheyAreDone) {
    auto puff = Puff(0.3f);
    const std::size_t before = Objects();
    engine::Object* looping = World().Instantiate(*puff, {0, 0, 0}, engine::kIdentity);
    looping->GetComponent<ParticleEffect>()->Looping = true;
    // The template is changed after the first copy was made, so this reaches only the copy made
    // next.
    puff->Root().GetComponent<ParticleEffect>()->PlayOnEnable = false;
    engine::Object* waiting = World().Instantiate(*puff, {0, 0, 0}, engine::kIdentity);
    Step(180);
    ASSERT_EQ(Objects(), before + 2);  // both still there to be told what to do

    looping->GetComponent<ParticleEffect>()->Stop();
    // Being idle from the start does not count as done, but having emitted and run empty does. The
    // particle lives 0.3 s: after 10 frames (0.17 s) it still holds the object, after 20 (0.33 s)
    // it no longer does.
    waiting->GetComponent<ParticleEffect>()->Emit(1);
    Step(10);
    EXPECT_EQ(Objects(), before + 2);
    Step(10);
    EXPECT_EQ(Objects(), before);
}

TEST_F(ParticleTest, ASceneFileSetsBurstsAndReportsBadOnes) {
    Write("scenes/s.json", R"({"format": 1, "objects": [{"name": "Fx", "components": [
        {"type": "ParticleEffect", "Bursts": [{"Time": 0.25, "Count": 12}, {"Count": 3}],
         "StartColor": "#ffffff80", "DestroyWhenDone": true, "Spread": 180}]}]})");
    engine::Problems problems;
    auto scene = Build("scenes/s.json", problems);
    ASSERT_TRUE(problems.Empty()) << testing::PrintToString(problems.Formatted());
    auto* effect = scene->Find("/Fx")->GetComponent<ParticleEffect>();
    ASSERT_EQ(effect->Bursts.size(), 2u);
    EXPECT_EQ(effect->Bursts[0].Time, 0.25f);
    EXPECT_EQ(effect->Bursts[0].Count, 12);
    // The second burst leaves out its Time, which then stays 0.
    EXPECT_EQ(effect->Bursts[1].Time, 0.0f);
    EXPECT_TRUE(effect->DestroyWhenDone);
    EXPECT_EQ(effect->Spread, 180.0f);

    Write(
        "scenes/bad.json",
        R"({"format": 1, "objects": [{"name": "Fx", "components": [{"type": "ParticleEffect", "Bursts": [{"Tmie": 0}, 5]}]}]})");
    engine::Problems bad;
    Build("scenes/bad.json", bad);
    // Both entries are reported, so a bad burst does not end the reading of the list. The columns
    // point at values, not keys: the 0 after "Tmie" is character 104 of the line and the 5 is
    // character 108. Any edit to the JSON before them shifts these numbers.
    EXPECT_THAT(bad.Formatted(),
                ElementsAre(Shown("scenes/bad.json") +
                                ":1:104: /objects/0/components/0/Bursts/0/Tmie: a burst has no "
                                "\"Tmie\" (did you mean \"Time\"?)",
                            Shown("scenes/bad.json") +
                                ":1:108: /objects/0/components/0/Bursts/1: expected a burst "
                                "{\"Time\": <seconds>, \"Count\": <particles>}, found 5"));
}

}  // namespace
}  // namespace render_test
