#pragma once
// Scaled (game) time and real time.
//
// Scaled time advances by real frame time x time scale; real time ignores the
// scale. "Now" is the time at the start of the current frame. Real time is read
// from the clock: the clocks here all read it once, at the start of a frame, so
// within a frame it stands still and a run's time can be recorded and replayed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A source of real time in seconds since it was made.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double Seconds() const = 0;
    // Called at the start of each frame; a deterministic clock advances here.
    virtual void BeginFrame() {}
    // What the first frame, which has no predecessor, counts as having lasted.
    virtual double NominalFrameSeconds() const { return 1.0 / 60.0; }
    // The world is paused, then goes on: a clock of real time leaves out the time
    // between, so neither the next frame nor a real-time wait sees the pause.
    // Frame-counting clocks do nothing (they advance only in BeginFrame).
    virtual void Pause() {}
    virtual void Resume() {}
};

// Every frame lasts exactly `frame_seconds` of real time. Headless runs and tests.
class FixedStepClock final : public Clock {
  public:
    explicit FixedStepClock(double frame_seconds = 1.0 / 60.0) : frame_seconds_(frame_seconds) {}
    double Seconds() const override { return static_cast<double>(frames_) * frame_seconds_; }
    // The first frame starts at 0; each later one a frame duration after the last.
    void BeginFrame() override {
        if (started_) ++frames_;
        started_ = true;
    }
    double FrameSeconds() const { return frame_seconds_; }
    double NominalFrameSeconds() const override { return frame_seconds_; }

  private:
    double frame_seconds_;
    uint64_t frames_ = 0;
    bool started_ = false;
};

// Real time in whole nanoseconds, moved on once per frame by that frame's step.
class SteppedClock : public Clock {
  public:
    double Seconds() const final { return static_cast<double>(elapsed_ns_) * 1e-9; }
    // How long the frame begun last lasted until it began, measured from the
    // start of the frame before (the first: from the clock's making).
    int64_t LastStepNanoseconds() const { return last_step_ns_; }

  protected:
    void Advance(int64_t step_ns) {
        last_step_ns_ = step_ns;
        elapsed_ns_ += step_ns;
    }
    int64_t ElapsedNanoseconds() const { return elapsed_ns_; }

  private:
    int64_t elapsed_ns_ = 0;
    int64_t last_step_ns_ = 0;
};

// The machine's monotonic clock, read at the start of each frame: windowed play.
class WallClock final : public SteppedClock {
  public:
    WallClock();
    void BeginFrame() override;
    void Pause() override;
    void Resume() override;

  private:
    int64_t start_ns_;
    int64_t paused_at_ns_ = -1;  // < 0: not paused
};

// Replays recorded steps: frame n (from 1) lasts steps[n - 1] nanoseconds, and
// every frame after the last recorded one `default_step_ns`.
class ReplayedClock final : public SteppedClock {
  public:
    explicit ReplayedClock(std::vector<int64_t> steps, int64_t default_step_ns = 16'666'667)
        : steps_(std::move(steps)), default_step_ns_(default_step_ns) {}
    void BeginFrame() override {
        Advance(frame_ < steps_.size() ? steps_[frame_] : default_step_ns_);
        ++frame_;
    }

  private:
    std::vector<int64_t> steps_;
    int64_t default_step_ns_;
    std::size_t frame_ = 0;
};

class TimeState {
  public:
    static constexpr double kFixedStepSeconds = 0.02;
    static constexpr double kMaxFrameSeconds = 0.333;
    static constexpr int kMaxFixedStepsPerFrame = 17;

    explicit TimeState(std::unique_ptr<Clock> clock);

    // Starts frame `frame`: reads the clock and computes this frame's deltas.
    void BeginFrame();
    // Adds this frame's scaled time to the fixed-step accumulator and says how
    // many fixed steps to run now (bounded; the excess is dropped).
    int TakeFixedSteps();

    double Now() const { return scaled_now_; }
    double RealNow() const { return clock_->Seconds(); }
    double RealFrameStart() const { return real_frame_start_; }
    float DeltaTime() const { return scaled_delta_; }
    float RealDeltaTime() const { return real_delta_; }
    float TimeScale() const { return time_scale_; }
    void SetTimeScale(float scale) { time_scale_ = scale < 0.0f ? 0.0f : scale; }
    uint64_t FrameCount() const { return frame_count_; }
    int TargetFrameRate() const { return target_frame_rate_; }
    void SetTargetFrameRate(int rate) { target_frame_rate_ = rate; }
    int VSyncCount() const { return vsync_count_; }
    void SetVSyncCount(int count) { vsync_count_ = count; }
    Clock& GetClock() { return *clock_; }

  private:
    std::unique_ptr<Clock> clock_;
    double scaled_now_ = 0.0;
    double real_frame_start_ = 0.0;
    float scaled_delta_ = 0.0f;
    double scaled_delta_seconds_ = 0.0;
    float real_delta_ = 0.0f;
    float time_scale_ = 1.0f;
    double fixed_accumulator_ = 0.0;
    uint64_t frame_count_ = 0;
    int target_frame_rate_ = -1;  // platform default
    int vsync_count_ = 1;
};

// Game-facing access to the current world's time.
class Time {
  public:
    static double Now();
    static double RealNow();
    static float DeltaTime();
    static float RealDeltaTime();
    static float FixedDeltaTime() { return static_cast<float>(TimeState::kFixedStepSeconds); }
    static float TimeScale();
    static void SetTimeScale(float scale);
    static uint64_t FrameCount();
    static void SetTargetFrameRate(int frames_per_second);
    static int TargetFrameRate();
    static void SetVSyncCount(int count);
    static int VSyncCount();
};

}  // namespace engine
