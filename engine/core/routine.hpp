#pragma once
// Timed routines: C++20 coroutines owned by a component and stepped by the
// engine once per frame.
//
//   Routine Blink(float seconds) {
//       while (true) {
//           renderer->SetEnabled(!renderer->Enabled());
//           co_await WaitSeconds{seconds};
//       }
//   }
//   StartRoutine(Blink(0.5f));
//
// The first step runs inside StartRoutine. A routine may wait one frame, a
// number of seconds of scaled or real time, until a condition holds, or for
// another routine (which then runs as part of it). It ends when its body
// returns, with its owner, when its owner's object is deactivated, or when its
// owner stops it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/coroutine.hpp"

namespace engine {

// How a routine that awaits another hands control to it, and how a finished
// routine hands it back to the one that awaited it. Natively that is a direct
// (symmetric) transfer: await_suspend returns the handle to run next. WebAssembly
// without tail calls cannot compile that, so there the awaitables only record
// the routine to run next in its slot and the scheduler resumes it and bounces
// back (a trampoline); RoutineScheduler::ForceTrampoline runs the same path
// natively, for the tests.
#if defined(__EMSCRIPTEN__)
using RoutineTransfer = void;
#else
using RoutineTransfer = std::coroutine_handle<>;
#endif

class Component;
class RoutineScheduler;
class TimeState;

using RoutineId = uint64_t;

enum class WaitKind { Frame, ScaledSeconds, RealSeconds, Until };

struct RoutineSlot {
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::coroutine_handle<> root;     // outermost frame, owned by the slot
    std::coroutine_handle<> current;  // innermost frame: the one to resume
    RoutineId id = 0;
    WaitKind wait = WaitKind::Frame;
    uint64_t suspended_frame = 0;
    double until = 0.0;
    std::function<bool()> condition;
    bool alive = false;
    bool running = false;
    bool bounce = false;  // trampoline: `current` changed, the scheduler resumes it
    // The owner's other routines (Component keeps the first).
    RoutineSlot* owner_previous = nullptr;
    RoutineSlot* owner_next = nullptr;
};

class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        RoutineTransfer await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        // Frames come from free lists by size (routine.cpp): a routine started on
        // every shot reuses the frame of one that ended. Main thread only.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        RoutineSlot* slot = nullptr;
        std::coroutine_handle<> parent;  // the routine awaiting this one, if any
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine runs it to its end as part of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    RoutineTransfer await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

// Resume once `seconds` of scaled (game) time have passed, counted from the
// frame-start time of the frame that waits; never in the same frame.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

// Resume once `seconds` of real time have passed since the wait began; the time
// scale does not stretch it. Never in the same frame.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

// Resume on the first later frame on which `condition` holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const TimeState& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId Start(Component& owner, Routine routine);
    void Stop(Component& owner, RoutineId id);
    void StopAll(Component& owner);
    // Resumes, in start order, every routine whose wait is over. Routines started
    // during the pass wait for the next one.
    void ResumeReady();
    std::size_t Count() const { return live_count_; }

    void Suspend(RoutineSlot& slot, WaitKind kind, double seconds);

    // The trampoline instead of direct transfers in a native build (always on in
    // WebAssembly). Process-wide; set it only while no routine is suspended
    // inside another.
    static void ForceTrampoline(bool on);
    static bool Trampoline();

  private:
    static void Link(Component& owner, RoutineSlot& slot);
    static void Unlink(Component& owner, RoutineSlot& slot);
    bool Ready(const RoutineSlot& slot) const;
    void Resume(RoutineSlot& slot);
    void Finish(RoutineSlot& slot);
    void Compact();

    const TimeState& time_;
    std::vector<RoutineSlot*> order_;  // start order; finished slots wait here for Compact
    std::vector<RoutineSlot*> spare_;
    RoutineId next_id_ = 1;
    std::size_t live_count_ = 0;
};

}  // namespace engine
