#pragma once
// An axis-aligned rectangle in screen pixels (origin bottom left, y up) or in
// canvas units, as the caller says. `min` is the bottom-left corner.

#include <algorithm>

#include "engine/core/math.hpp"

namespace engine {

struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    // Half-open, like the renderer's clip: a point on the right or top edge is outside.
    bool Contains(Vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x < max.x && point.y < max.y;
    }
    // Empty (max below min on an axis) when they do not overlap.
    UiRect Intersect(const UiRect& other) const {
        return {{std::max(min.x, other.min.x), std::max(min.y, other.min.y)},
                {std::min(max.x, other.max.x), std::min(max.y, other.max.y)}};
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace engine
