#include "engine/input/pointer.hpp"

#include <algorithm>
#include <iterator>

namespace engine {

void PointerInput::Queue(PointerEvent event) {
    // After every event of the same frame or earlier: order within a frame is kept.
    auto after = std::upper_bound(
        queued_.begin(), queued_.end(), event,
        [](const PointerEvent& a, const PointerEvent& b) { return a.frame < b.frame; });
    queued_.insert(after, event);
}

void PointerInput::QueueNow(PointerAction action, Vec2 position, int finger) {
    Queue({world_.GetTime().FrameCount() + 1, action, position, finger});
}

// Runs before time advances: the frame beginning is FrameCount() + 1.
void PointerInput::BeforeFrame() {
    if (world_.Paused() != was_paused_) {
        was_paused_ = world_.Paused();
        if (was_paused_) {
            held_back_.swap(queued_);  // held_back_ was emptied when the last pause ended
            play_pointer_ = {held_, primary_finger_, position_};
            held_ = false;
            primary_finger_ = -1;
        } else {
            held_ = play_pointer_.held;
            primary_finger_ = play_pointer_.primary_finger;
            position_ = play_pointer_.position;
            // Merged by frame, the held ones first within a frame: they came first.
            std::deque<PointerEvent> merged;
            std::merge(
                held_back_.begin(), held_back_.end(), queued_.begin(), queued_.end(),
                std::back_inserter(merged),
                [](const PointerEvent& a, const PointerEvent& b) { return a.frame < b.frame; });
            queued_.swap(merged);
            held_back_.clear();
        }
    }
    uint64_t frame = world_.GetTime().FrameCount() + 1;
    down_ = false;
    up_ = false;
    while (!queued_.empty() && queued_.front().frame <= frame) {
        PointerEvent event = queued_.front();
        queued_.pop_front();
        event.frame = frame;  // a late event counts for the frame that sees it
        Apply(event);
    }
}

void PointerInput::Apply(const PointerEvent& event) {
    bool primary = primary_finger_ == event.finger;
    switch (event.action) {
        case PointerAction::Down:
            if (primary_finger_ >= 0) return;  // a second finger while the first is down
            primary_finger_ = event.finger;
            down_ = true;
            held_ = true;
            break;
        case PointerAction::Move:
            if (primary_finger_ >= 0 && !primary) return;
            break;
        case PointerAction::Up:
            if (!primary) return;
            primary_finger_ = -1;
            up_ = true;
            held_ = false;
            break;
    }
    position_ = event.position;
    // Taps on a paused world's overlay are no part of the play a recording keeps.
    if (!world_.Paused()) applied_.push_back(event);
}

}  // namespace engine
