#pragma once
// Places the active children of its object that have a RectTransform in a grid
// of equal cells, row by row from the top-left corner of its rectangle. Each
// layout pass sets the children's anchors to the top left, their size to
// `CellSize` and their position, so those fields of the children are its to set.

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

// Flexible: as many columns as fit the rectangle's width (at least one).
// FixedColumnCount: `ConstraintCount` columns. FixedRowCount: `ConstraintCount`
// rows, as many columns as that needs.
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayout : public Component {
  public:
    Vec2 CellSize{100.0f, 100.0f};  // canvas units
    Vec2 Spacing{0.0f, 0.0f};       // between cells, canvas units
    GridConstraint Constraint = GridConstraint::Flexible;
    int32_t ConstraintCount = 2;  // at least 1 is used

    // Columns used for `child_count` children in a rectangle `width` canvas units wide.
    int Columns(int child_count, float width) const;
    // Sets the children's fields; `width` is the object's width in canvas units.
    void Arrange(float width) const;
};

}  // namespace engine
