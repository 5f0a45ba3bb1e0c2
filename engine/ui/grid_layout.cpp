/*
 * Works out a grid's column count and writes the anchors, size and position of its cells.
 * Arrange() gathers the children that count, asks Columns() how many fit in a row and places them
 * in child order, so skipped children leave no gap.
 */
#include "engine/ui/grid_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

int GridLayout::Columns(int child_count, float width) const {
    int count = std::max(1, ConstraintCount);
    switch (Constraint) {
        case GridConstraint::FixedColumnCount:
            return count;
        // Seven children in 3 rows need 7 / 3 = 2 columns plus one for the remainder, so 3.
        case GridConstraint::FixedRowCount:
            // Rounded up without adding first: a count near the int range must not overflow.
            return std::max(1, child_count / count + (child_count % count != 0));
        case GridConstraint::Flexible:
            break;
    }
    // The last cell needs no spacing after it, so one Spacing.x is added to the width: 320 with
    // cells of 100 and spacing 10 gives 330 / 110 = 3.
    float step = CellSize.x + Spacing.x;
    if (step <= 0.0f) return std::max(1, child_count);
    // Clamped before the cast: a wide area over a tiny cell would not fit an int.
    double columns = std::floor((static_cast<double>(width) + Spacing.x) / step);
    return static_cast<int>(
        std::clamp(columns, 1.0, static_cast<double>(std::numeric_limits<int>::max())));
}

void GridLayout::Arrange(float width) const {
    std::vector<RectTransform*> cells;
    for (Object* child : GetObject().Children())
        if (child->ActiveSelf())
            if (auto* rect = child->GetComponent<RectTransform>()) cells.push_back(rect);
    int columns = Columns(static_cast<int>(cells.size()), width);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        RectTransform& cell = *cells[i];
        auto column = static_cast<float>(static_cast<int>(i) % columns);
        auto row = static_cast<float>(static_cast<int>(i) / columns);
        cell.AnchorMin = cell.AnchorMax = Vec2{0.0f, 1.0f};
        cell.SizeDelta = CellSize;
        // Measured from the top-left anchor to the cell's pivot, with y negative going down. For
        // 100-unit cells, no spacing, centred pivots and 3 columns, index 4 is column 1, row 1, at
        // (150, -150).
        cell.AnchoredPosition = {
            column * (CellSize.x + Spacing.x) + CellSize.x * cell.Pivot.x,
            -(row * (CellSize.y + Spacing.y) + CellSize.y * (1.0f - cell.Pivot.y))};
    }
}

}  // namespace engine
