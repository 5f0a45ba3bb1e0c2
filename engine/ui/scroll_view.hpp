#pragma once
// A viewport whose content rectangle follows drags: horizontal drags move it by
// default, vertical ones when `Vertical` is set. With `Inertia` the content
// keeps gliding after release and slows down: `DecelerationRate` is the part of
// the speed kept after one second. The content is not held inside the viewport.
// With `ClipContent` the children draw and take the pointer only inside the
// viewport. Movement is timed in real seconds, so slow motion does not slow it.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class ScrollView : public Component, public PointerHandler {
  public:
    Ref<RectTransform> Content;
    bool Horizontal = true;
    bool Vertical = false;
    bool Inertia = true;
    float DecelerationRate = 0.135f;
    bool ClipContent = true;

    // Canvas units per second.
    Vec2 Velocity() const { return velocity_; }
    bool IsDragging() const { return dragging_; }
    // Stops a glide at once.
    void StopMovement() { velocity_ = Vec2{0.0f}; }

    bool HandlesDrag() const override { return true; }
    void OnBeginDrag(const PointerEventData&) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData&) override;

  protected:
    // Measures the drag speed, or glides: after the widgets have been routed the
    // pointer, so a release and its glide fall in the right frames.
    void OnAfterFrame() override;
    void OnDisabled() override;

  private:
    Vec2 Allowed(Vec2 movement) const;

    bool dragging_ = false;
    Vec2 velocity_{0.0f};
    Vec2 previous_position_{0.0f};  // content position at the last measure
};

}  // namespace engine
