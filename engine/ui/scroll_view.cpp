/*
 * Moves the content rectangle with the pointer and lets it glide afterwards. OnDrag shifts the
 * content, while OnAfterFrame measures the resulting speed once per frame and, after OnEndDrag,
 * spends it as a glide. `dragging_` decides which of the two OnAfterFrame does.
 */
#include "engine/ui/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"

namespace engine {
namespace {

constexpr float kStopSpeed = 1.0f;        // canvas units per second
constexpr float kSpeedSmoothing = 10.0f;  // per second: how fast the measure follows the finger

}  // namespace

Vec2 ScrollView::Allowed(Vec2 movement) const {
    return {Horizontal ? movement.x : 0.0f, Vertical ? movement.y : 0.0f};
}

void ScrollView::OnBeginDrag(const PointerEventData&) {
    RectTransform* content = Content.Get();
    if (!content) return;
    dragging_ = true;
    velocity_ = Vec2{0.0f};
    previous_position_ = content->AnchoredPosition;
}

void ScrollView::OnDrag(const PointerEventData& event) {
    RectTransform* content = Content.Get();
    if (!content || !dragging_) return;
    // The event is in pixels, the position in canvas units: 10 pixels at scale 2 move it by 5. The
    // scale is 0 before the first layout, hence the fallback.
    float scale = content->CanvasScale() > 0.0f ? content->CanvasScale() : 1.0f;
    content->AnchoredPosition += Allowed(event.delta / scale);
}

void ScrollView::OnEndDrag(const PointerEventData&) {
    dragging_ = false;
    if (!Inertia) velocity_ = Vec2{0.0f};
}

void ScrollView::OnAfterFrame() {
    RectTransform* content = Content.Get();
    float dt = Time::RealDeltaTime();
    if (!content || dt <= 0.0f) return;
    if (dragging_) {
        Vec2 measured = (content->AnchoredPosition - previous_position_) / dt;
        // At 0.02 s a fifth of the gap is closed; the cap prevents overshooting in frames longer
        // than 0.1 s.
        velocity_ += (measured - velocity_) * std::min(1.0f, dt * kSpeedSmoothing);
        previous_position_ = content->AnchoredPosition;
        return;
    }
    if (velocity_ == Vec2{0.0f}) return;
    content->AnchoredPosition += Allowed(velocity_ * dt);
    // Raising to `dt` makes the slowdown independent of the frame rate: at 0.135, a speed of 500
    // is 67.5 after one second.
    velocity_ *= std::pow(std::clamp(DecelerationRate, 0.0f, 1.0f), dt);
    if (std::abs(velocity_.x) < kStopSpeed && std::abs(velocity_.y) < kStopSpeed)
        velocity_ = Vec2{0.0f};
}

void ScrollView::OnDisabled() {
    dragging_ = false;
    velocity_ = Vec2{0.0f};
}

}  // namespace engine
