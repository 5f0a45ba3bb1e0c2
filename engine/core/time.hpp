#pragma once
// Scaled (game) time and real time.
//
// Scaled time advances by real frame time x time scale; real time ignores the
// scale. "Now" is the time at the start of the current frame; RealNow() keeps
// running inside a frame (with the deterministic clock it only moves between frames).

#include <cstdint>
#include <memory>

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

// The machine's monotonic clock, for windowed play.
class SteadyClock final : public Clock {
  public:
    SteadyClock();
    double Seconds() const override;

  private:
    int64_t start_ns_;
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
