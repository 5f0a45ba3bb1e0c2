#include "engine/core/time.hpp"

#include <chrono>
#include <thread>

#include "headless_world.hpp"

namespace engine {
namespace {

using testing_support::HeadlessWorld;

class FixedCounter : public Component {
  public:
    int steps = 0;

  protected:
    void OnFixedStep() override { ++steps; }
};

class TimeTest : public HeadlessWorld {};

TEST_F(TimeTest, ScaledTimeFollowsTheScaleAndRealTimeDoesNot) {
    Step();
    EXPECT_DOUBLE_EQ(Time::Now(), 0.0);
    EXPECT_DOUBLE_EQ(Time::RealNow(), 0.0);
    Step(60);
    EXPECT_NEAR(Time::Now(), 1.0, 1e-9);
    Time::SetTimeScale(0.5f);
    Step(60);
    EXPECT_NEAR(Time::Now(), 1.5, 1e-9);
    EXPECT_NEAR(Time::RealNow(), 2.0, 1e-9);
    EXPECT_NEAR(Time::DeltaTime(), 0.5 / 60, 1e-7);
    EXPECT_NEAR(Time::RealDeltaTime(), 1.0 / 60, 1e-7);
    Time::SetTimeScale(0.0f);
    Step(30);
    EXPECT_NEAR(Time::Now(), 1.5, 1e-9);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_NEAR(Time::RealNow(), 2.5, 1e-9);
    EXPECT_EQ(Time::FrameCount(), 151u);
}

TEST_F(TimeTest, FixedStepsFollowScaledTime) {
    auto* counter = Make("C")->AddComponent<FixedCounter>();
    Step(61);  // 1 s of scaled time after the first frame: 50 steps of 0.02 s
    EXPECT_NEAR(counter->steps, 50, 1);
    int before = counter->steps;
    Time::SetTimeScale(0.2f);
    Step(60);  // 0.2 s of scaled time
    EXPECT_NEAR(counter->steps - before, 10, 1);
    before = counter->steps;
    Time::SetTimeScale(0.0f);
    Step(60);
    EXPECT_EQ(counter->steps, before);
}

TEST(TimeState, ALongFrameIsCappedAndItsFixedBacklogBounded) {
    class Jumpy final : public Clock {
      public:
        double now = 0;
        double Seconds() const override { return now; }
    };
    auto clock = std::make_unique<Jumpy>();
    Jumpy* jumpy = clock.get();
    TimeState time(std::move(clock));
    time.BeginFrame();
    jumpy->now = 5.0;  // a five-second hitch
    time.BeginFrame();
    EXPECT_NEAR(time.RealDeltaTime(), 5.0f, 1e-6f);
    EXPECT_NEAR(time.DeltaTime(), TimeState::kMaxFrameSeconds, 1e-6f);
    EXPECT_LE(time.TakeFixedSteps(), TimeState::kMaxFixedStepsPerFrame);
    jumpy->now = 5.0 + 1.0 / 60;
    time.BeginFrame();
    EXPECT_LE(time.TakeFixedSteps(), 1);  // nothing replayed from the hitch
}

// Two runs fed the same steps see the same times to the last bit, frames past
// the recording last the default step, and a recorded hitch is capped as a
// live one is.
TEST(TimeState, ReplayedStepsGiveTheSameTimesAsTheRunTheyCameFrom) {
    const std::vector<int64_t> steps = {3'000'000, 16'700'001, 100'250'000, 2'000'000'000};
    auto times = [&] {
        TimeState time(std::make_unique<ReplayedClock>(steps, 10'000'000));
        std::vector<std::pair<double, float>> seen;
        for (int frame = 0; frame < 6; ++frame) {
            time.BeginFrame();
            seen.emplace_back(time.RealNow(), time.DeltaTime());
        }
        return seen;
    };
    std::vector<std::pair<double, float>> first = times();
    EXPECT_EQ(times(), first);
    EXPECT_DOUBLE_EQ(first[2].first, 0.119950001);  // the first three steps
    EXPECT_FLOAT_EQ(first[2].second, 0.100250000f);
    EXPECT_FLOAT_EQ(first[3].second, static_cast<float>(TimeState::kMaxFrameSeconds));
    EXPECT_FLOAT_EQ(first[5].second, 0.01f);  // past the recording
}

// The wall clock stands still within a frame and moves on with the machine's
// clock between frames; each frame's step is what moved it.
TEST(TimeState, TheWallClockIsReadOncePerFrame) {
    WallClock clock;
    clock.BeginFrame();
    double start = clock.Seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clock.Seconds(), start);
    clock.BeginFrame();
    EXPECT_GE(clock.LastStepNanoseconds(), 20'000'000);
    EXPECT_NEAR(clock.Seconds() - start, clock.LastStepNanoseconds() * 1e-9, 1e-12);
}

TEST_F(TimeTest, FrameRateAndSyncSettingsAreKept) {
    Time::SetTargetFrameRate(60);
    Time::SetVSyncCount(0);
    EXPECT_EQ(Time::TargetFrameRate(), 60);
    EXPECT_EQ(Time::VSyncCount(), 0);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(WorldStack, TheNewestLiveWorldIsCurrentWhateverOrderWorldsGoIn) {
    auto a = std::make_unique<World>();
    auto b = std::make_unique<World>();
    EXPECT_EQ(&World::Current(), b.get());
    a.reset();  // an older world going does not unseat the newer one
    EXPECT_EQ(&World::Current(), b.get());
    auto c = std::make_unique<World>();
    b.reset();
    EXPECT_EQ(&World::Current(), c.get());
    c.reset();
    EXPECT_EQ(World::TryCurrent(), nullptr);
}

}  // namespace
}  // namespace engine
