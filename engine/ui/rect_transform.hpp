#pragma once
// The rectangle of a widget inside its parent's rectangle.
//
// Anchors are fractions of the parent rectangle (0,0 its bottom left, 1,1 its top
// right). With both anchors at one point the widget has the size `SizeDelta`;
// with anchors apart the widget stretches with the parent and `SizeDelta` is
// added to the stretched size (0,0: exactly the anchored area; -20,-20: a
// 10-unit margin all round). `AnchoredPosition` moves the pivot away from the
// point of the anchor area that the pivot names. Everything is in canvas units;
// the canvas turns them into pixels. The object's Transform plays no part.

#include "engine/core/component.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

class RectTransform : public Component {
  public:
    Vec2 AnchorMin{0.5f, 0.5f};
    Vec2 AnchorMax{0.5f, 0.5f};
    Vec2 Pivot{0.5f, 0.5f};
    Vec2 AnchoredPosition{0.0f, 0.0f};
    Vec2 SizeDelta{100.0f, 100.0f};

    // The rectangle in pixels inside `parent` (pixels), `scale` pixels per canvas unit.
    UiRect Place(const UiRect& parent, float scale) const;

    // From the last layout of its canvas (each frame, and on UiSystem::Layout):
    // the rectangle in screen pixels and its size in canvas units.
    const UiRect& ScreenRect() const { return screen_rect_; }
    Vec2 Size() const { return scale_ > 0.0f ? screen_rect_.Size() / scale_ : Vec2{0.0f}; }
    float CanvasScale() const { return scale_; }

    // Called by the layout pass.
    void SetLaidOut(const UiRect& screen_rect, float scale) {
        screen_rect_ = screen_rect;
        scale_ = scale;
    }

  private:
    UiRect screen_rect_;
    float scale_ = 0.0f;  // 0 until laid out
};

}  // namespace engine
