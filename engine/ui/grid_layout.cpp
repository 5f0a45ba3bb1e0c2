#include "engine/ui/grid_layout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

int GridLayout::Columns(int child_count, float width) const {
    int count = std::max(1, ConstraintCount);
    switch (Constraint) {
        case GridConstraint::FixedColumnCount:
            return count;
        case GridConstraint::FixedRowCount:
            return std::max(1, (child_count + count - 1) / count);
        case GridConstraint::Flexible:
            break;
    }
    float step = CellSize.x + Spacing.x;
    if (step <= 0.0f) return std::max(1, child_count);
    return std::max(1, static_cast<int>(std::floor((width + Spacing.x) / step)));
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
        cell.AnchoredPosition = {
            column * (CellSize.x + Spacing.x) + CellSize.x * cell.Pivot.x,
            -(row * (CellSize.y + Spacing.y) + CellSize.y * (1.0f - cell.Pivot.y))};
    }
}

}  // namespace engine
