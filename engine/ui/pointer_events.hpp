#pragma once
// What a component implements to hear the pointer through the widgets. Derive a
// component from both engine::Component and PointerHandler and override what you
// need; every live handler on the receiving object is called.
//
// Who receives (UiSystem routes once per frame, see ui_system.hpp):
// - press, release and click go to the object the pointer went down on: the
//   topmost pointer target under it, or the nearest ancestor of that target that
//   has a handler. A click needs the release over the same object.
// - drags go to the nearest object from there up that HandlesDrag() (a scroll
//   view), else to the pressed object itself. A drag starts once the pointer has
//   moved kDragThresholdPixels from where it went down; when an ancestor takes it
//   over, the pressed object gets no click for this press.

#include "engine/core/math.hpp"

namespace engine {

class Object;

inline constexpr float kDragThresholdPixels = 10.0f;

struct PointerEventData {
    Vec2 position{0.0f};         // screen pixels, now
    Vec2 delta{0.0f};            // movement since the previous drag notice (or the press)
    Vec2 press_position{0.0f};   // where the pointer went down
    float delta_seconds = 0.0f;  // real time since the previous notice
    Object* pressed = nullptr;   // the object that received the press
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    // True for handlers that take drags over from the objects under them.
    virtual bool HandlesDrag() const { return false; }
};

}  // namespace engine
