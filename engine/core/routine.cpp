#include "engine/core/routine.hpp"

#include <algorithm>
#include <exception>
#include <new>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

// See TimeState: frame times are sums of doubles.
constexpr double kWaitTolerance = 1e-9;

// Coroutine frames by size class: multiples of kFrameGrain bytes up to
// kLargestPooled; larger frames (rare: a routine with big locals) come from the
// heap each time. A freed frame holds the link to the next free one of its class.
// Frames are never given back: the pool holds as many as were ever alive at once.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kLargestPooled = 4096;

struct FreeFrame {
    FreeFrame* next;
};

FreeFrame*& FreeList(std::size_t size_class) {
    static FreeFrame* lists[kLargestPooled / kFrameGrain] = {};
    return lists[size_class];
}

std::size_t SizeClass(std::size_t size) {
    return (size + kFrameGrain - 1) / kFrameGrain - 1;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    if (size > kLargestPooled) return ::operator new(size);
    std::size_t size_class = SizeClass(size);
    FreeFrame*& list = FreeList(size_class);
    if (!list) return ::operator new((size_class + 1) * kFrameGrain);
    FreeFrame* frame = list;
    list = frame->next;
    return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (size > kLargestPooled) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& list = FreeList(SizeClass(size));
    list = new (frame) FreeFrame{list};
}

namespace {

#if !defined(__EMSCRIPTEN__)
bool force_trampoline = false;
#endif

}  // namespace

void RoutineScheduler::ForceTrampoline([[maybe_unused]] bool on) {
#if !defined(__EMSCRIPTEN__)
    force_trampoline = on;
#endif
}

bool RoutineScheduler::Trampoline() {
#if defined(__EMSCRIPTEN__)
    return true;
#else
    return force_trampoline;
#endif
}

// Both transfers below go to `next` within `slot`'s routine: directly, or (the
// trampoline) by leaving it in the slot for RoutineScheduler::Resume. A frame
// with no slot was never started by a scheduler and is resumed by no one, so
// there is nothing to bounce to.
RoutineTransfer Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    RoutineSlot* slot = promise.slot;
    if (promise.parent && slot) slot->current = promise.parent;
#if defined(__EMSCRIPTEN__)
    if (promise.parent && slot) slot->bounce = true;
#else
    if (!promise.parent) return std::noop_coroutine();
    if (slot && RoutineScheduler::Trampoline()) {
        slot->bounce = true;
        return std::noop_coroutine();
    }
    return promise.parent;
#endif
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error(std::string("a timed routine failed and was stopped: ") + error.what());
    } catch (...) {
        Log::Error("a timed routine failed and was stopped");
    }
    if (slot) slot->alive = false;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

RoutineTransfer Routine::await_suspend(Handle awaiting) noexcept {
    RoutineSlot* slot = awaiting.promise().slot;
    handle_.promise().slot = slot;
    handle_.promise().parent = awaiting;
    if (slot) slot->current = handle_;
#if defined(__EMSCRIPTEN__)
    if (slot) slot->bounce = true;
#else
    if (slot && RoutineScheduler::Trampoline()) {
        slot->bounce = true;
        return std::noop_coroutine();
    }
    return handle_;
#endif
}

void NextFrame::await_suspend(Routine::Handle routine) const {
    if (RoutineSlot* slot = routine.promise().slot)
        slot->scheduler->Suspend(*slot, WaitKind::Frame, 0);
}

void WaitSeconds::await_suspend(Routine::Handle routine) const {
    if (RoutineSlot* slot = routine.promise().slot)
        slot->scheduler->Suspend(*slot, WaitKind::ScaledSeconds, seconds);
}

void WaitRealSeconds::await_suspend(Routine::Handle routine) const {
    if (RoutineSlot* slot = routine.promise().slot)
        slot->scheduler->Suspend(*slot, WaitKind::RealSeconds, seconds);
}

void WaitUntil::await_suspend(Routine::Handle routine) const {
    if (RoutineSlot* slot = routine.promise().slot) {
        slot->scheduler->Suspend(*slot, WaitKind::Until, 0);
        slot->condition = condition;
    }
}

RoutineScheduler::~RoutineScheduler() {
    for (RoutineSlot* slot : order_) {
        if (slot->root) slot->root.destroy();
        delete slot;
    }
    for (RoutineSlot* slot : spare_)
        delete slot;
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return 0;
    RoutineSlot* slot;
    if (spare_.empty()) {
        slot = new RoutineSlot();
    } else {
        slot = spare_.back();
        spare_.pop_back();
    }
    *slot = RoutineSlot{};
    slot->scheduler = this;
    slot->owner = &owner;
    slot->root = handle;
    slot->current = handle;
    slot->id = next_id_++;
    slot->alive = true;
    handle.promise().slot = slot;
    Link(owner, *slot);
    order_.push_back(slot);
    ++live_count_;
    RoutineId id = slot->id;
    Resume(*slot);
    return id;
}

void RoutineScheduler::Suspend(RoutineSlot& slot, WaitKind kind, double seconds) {
    slot.wait = kind;
    slot.suspended_frame = time_.FrameCount();
    slot.condition = nullptr;
    if (kind == WaitKind::ScaledSeconds) slot.until = time_.Now() + seconds;
    if (kind == WaitKind::RealSeconds) slot.until = time_.RealNow() + seconds;
}

bool RoutineScheduler::Ready(const RoutineSlot& slot) const {
    if (time_.FrameCount() <= slot.suspended_frame) return false;
    switch (slot.wait) {
        case WaitKind::Frame:
            return true;
        case WaitKind::ScaledSeconds:
            return time_.Now() + kWaitTolerance >= slot.until;
        case WaitKind::RealSeconds:
            return time_.RealNow() + kWaitTolerance >= slot.until;
        case WaitKind::Until:
            return !slot.condition || slot.condition();
    }
    return true;
}

void RoutineScheduler::Resume(RoutineSlot& slot) {
    // An awaitable of another kind (not ours) suspends without saying: treat it
    // as a one-frame wait.
    slot.wait = WaitKind::Frame;
    slot.suspended_frame = time_.FrameCount();
    slot.running = true;
    // The trampoline: each awaited routine that starts and each that finishes
    // returns here, and the one it named runs next, within this same step.
    do {
        slot.bounce = false;
        slot.current.resume();
    } while (slot.bounce);
    slot.running = false;
    if (!slot.alive || slot.root.done()) Finish(slot);
}

void RoutineScheduler::Finish(RoutineSlot& slot) {
    if (slot.running) {
        // Stopped from inside itself: it ends when it next waits (see Resume).
        slot.alive = false;
        return;
    }
    if (!slot.root) return;
    slot.root.destroy();
    slot.root = {};
    slot.current = {};
    slot.condition = nullptr;
    slot.alive = false;
    if (slot.owner) Unlink(*slot.owner, slot);
    slot.owner = nullptr;
    --live_count_;
}

// New slots go first: the list runs from the newest routine to the oldest.
void RoutineScheduler::Link(Component& owner, RoutineSlot& slot) {
    slot.owner_previous = nullptr;
    slot.owner_next = owner.first_routine_;
    if (slot.owner_next) slot.owner_next->owner_previous = &slot;
    owner.first_routine_ = &slot;
    ++owner.routine_count_;
}

void RoutineScheduler::Unlink(Component& owner, RoutineSlot& slot) {
    (slot.owner_previous ? slot.owner_previous->owner_next : owner.first_routine_) =
        slot.owner_next;
    if (slot.owner_next) slot.owner_next->owner_previous = slot.owner_previous;
    slot.owner_previous = slot.owner_next = nullptr;
    --owner.routine_count_;
}

void RoutineScheduler::Stop(Component& owner, RoutineId id) {
    for (RoutineSlot* slot = owner.first_routine_; slot; slot = slot->owner_next) {
        if (slot->id == id) {
            Finish(*slot);
            return;
        }
    }
}

// Oldest first, as they were started. The next slot is taken before each
// Finish, which unlinks the slot it ends (the running one stays linked until it
// next waits).
void RoutineScheduler::StopAll(Component& owner) {
    RoutineSlot* oldest = owner.first_routine_;
    while (oldest && oldest->owner_next)
        oldest = oldest->owner_next;
    for (RoutineSlot* slot = oldest; slot;) {
        RoutineSlot* newer = slot->owner_previous;
        Finish(*slot);
        slot = newer;
    }
}

void RoutineScheduler::ResumeReady() {
    std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineSlot& slot = *order_[i];
        if (slot.alive && slot.root && Ready(slot)) Resume(slot);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    auto finished = [](const RoutineSlot* slot) { return !slot->root; };
    for (RoutineSlot* slot : order_)
        if (finished(slot)) spare_.push_back(slot);
    std::erase_if(order_, finished);
}

}  // namespace engine
