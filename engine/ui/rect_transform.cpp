/*
 * Turns anchors, pivot and canvas-unit offsets into a pixel rectangle; only the offsets are
 * scaled, as the parent is in pixels already.
 */
#include "engine/ui/rect_transform.hpp"

namespace engine {

UiRect RectTransform::Place(const UiRect& parent, float scale) const {
    Vec2 parent_size = parent.Size();
    Vec2 anchor_min = parent.min + AnchorMin * parent_size;
    Vec2 anchor_max = parent.min + AnchorMax * parent_size;
    Vec2 size = (anchor_max - anchor_min) + SizeDelta * scale;
    Vec2 pivot_at = anchor_min + (anchor_max - anchor_min) * Pivot + AnchoredPosition * scale;
    UiRect rect;
    // A size of 100 with pivot 0.25 puts the minimum 25 pixels before the pivot point.
    rect.min = pivot_at - size * Pivot;
    rect.max = rect.min + size;
    return rect;
}

}  // namespace engine
