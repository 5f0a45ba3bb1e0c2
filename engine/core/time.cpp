#include "engine/core/time.hpp"

#include <algorithm>
#include <chrono>

#include "engine/core/world.hpp"

namespace engine {
namespace {

int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Absorbs the rounding of summed frame times so that a wait of exactly N
// frames' worth of seconds ends on frame N, not N + 1.
constexpr double kStepTolerance = 1e-9;

}  // namespace

WallClock::WallClock() : start_ns_(SteadyNanoseconds()) {}

void WallClock::BeginFrame() {
    Advance(SteadyNanoseconds() - start_ns_ - ElapsedNanoseconds());
}

void WallClock::Pause() {
    if (paused_at_ns_ < 0) paused_at_ns_ = SteadyNanoseconds();
}

// Moving the start forward by the pause makes the clock read on from where it stood.
void WallClock::Resume() {
    if (paused_at_ns_ < 0) return;
    start_ns_ += SteadyNanoseconds() - paused_at_ns_;
    paused_at_ns_ = -1;
}

TimeState::TimeState(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {}

void TimeState::BeginFrame() {
    clock_->BeginFrame();
    double real_now = clock_->Seconds();
    // The first frame has no predecessor: it counts as one nominal frame.
    double real_delta =
        frame_count_ == 0 ? clock_->NominalFrameSeconds() : real_now - real_frame_start_;
    real_delta = std::max(real_delta, 0.0);
    real_frame_start_ = real_now;
    real_delta_ = static_cast<float>(real_delta);
    // The cap applies before the scale, so a hitch during slow motion stays slow.
    double scaled = std::min(real_delta, kMaxFrameSeconds) * time_scale_;
    scaled_delta_seconds_ = scaled;
    scaled_delta_ = static_cast<float>(scaled);
    if (frame_count_ > 0) scaled_now_ += scaled;
    ++frame_count_;
}

int TimeState::TakeFixedSteps() {
    fixed_accumulator_ += scaled_delta_seconds_;  // the double: float deltas drift
    int steps = 0;
    while (fixed_accumulator_ + kStepTolerance >= kFixedStepSeconds &&
           steps < kMaxFixedStepsPerFrame) {
        fixed_accumulator_ -= kFixedStepSeconds;
        ++steps;
    }
    // Bounded: after a long hitch the backlog is dropped rather than replayed.
    if (fixed_accumulator_ >= kFixedStepSeconds) fixed_accumulator_ = 0.0;
    return steps;
}

double Time::Now() {
    return World::Current().GetTime().Now();
}
double Time::RealNow() {
    return World::Current().GetTime().RealNow();
}
float Time::DeltaTime() {
    return World::Current().GetTime().DeltaTime();
}
float Time::RealDeltaTime() {
    return World::Current().GetTime().RealDeltaTime();
}
float Time::TimeScale() {
    return World::Current().GetTime().TimeScale();
}
void Time::SetTimeScale(float scale) {
    World::Current().GetTime().SetTimeScale(scale);
}
uint64_t Time::FrameCount() {
    return World::Current().GetTime().FrameCount();
}
void Time::SetTargetFrameRate(int rate) {
    World::Current().GetTime().SetTargetFrameRate(rate);
}
int Time::TargetFrameRate() {
    return World::Current().GetTime().TargetFrameRate();
}
void Time::SetVSyncCount(int count) {
    World::Current().GetTime().SetVSyncCount(count);
}
int Time::VSyncCount() {
    return World::Current().GetTime().VSyncCount();
}

}  // namespace engine
