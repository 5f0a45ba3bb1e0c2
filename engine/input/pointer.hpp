#pragma once
// The primary pointer: the first touch, or the left mouse button. Positions are
// screen pixels with the origin at the bottom left, y up.
//
// Events are queued with the frame they belong to (live input queues them for
// the coming frame; a replay or a test queues them ahead) and take effect when
// that frame begins, before any component runs. "Down" and "up" are true only
// during the frame in which they happened; a press and release within one frame
// reads as both. A second finger is ignored while the first is down.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

namespace engine {

enum class PointerAction { Down, Move, Up };

struct PointerEvent {
    uint64_t frame = 0;  // the frame (World::GetTime().FrameCount() during it) it belongs to
    PointerAction action = PointerAction::Down;
    Vec2 position{0.0f};
    int finger = 0;  // 0 for the mouse; touches number their fingers

    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

class PointerInput final : public EngineSystem {
  public:
    explicit PointerInput(World& world) : world_(world) {}

    // The world's pointer, made on first use.
    static PointerInput& Of(World& world) { return world.System<PointerInput>(); }
    static PointerInput& Current() { return Of(World::Current()); }

    void Queue(PointerEvent event);
    // Queues for the frame about to begin (live input).
    void QueueNow(PointerAction action, Vec2 position, int finger = 0);

    bool Down() const { return down_; }
    bool Held() const { return held_; }
    bool Up() const { return up_; }
    Vec2 Position() const { return position_; }

    // Every event applied so far, in order: what `--record` writes.
    const std::vector<PointerEvent>& Applied() const { return applied_; }

    void BeforeFrame() override;

  private:
    void Apply(const PointerEvent& event);

    World& world_;
    std::deque<PointerEvent> queued_;  // kept sorted by frame, stable within a frame
    // Events queued for the play before a pause began: the paused world's
    // interface must not swallow them; they reach the play when it resumes.
    std::deque<PointerEvent> held_back_;
    bool was_paused_ = false;
    // The play's pointer while the pause lasts: the overlay gets a free pointer
    // of its own, and the play finds its finger where it left it.
    struct PlayPointer {
        bool held = false;
        int primary_finger = -1;
        Vec2 position{0.0f};
    } play_pointer_;
    std::vector<PointerEvent> applied_;
    bool down_ = false;
    bool held_ = false;
    bool up_ = false;
    int primary_finger_ = -1;  // -1: no pointer is down
    Vec2 position_{0.0f};
};

}  // namespace engine
