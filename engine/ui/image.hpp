#pragma once
// A coloured picture or generated shape filling its rectangle, optionally only
// in part (progress bars, radial timers).

#include <memory>
#include <vector>

#include "engine/ui/graphic.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

enum class ImageShape { Rectangle, RoundedRectangle, Circle };  // Circle: the inscribed ellipse
// Horizontal fills from the left edge; Radial sweeps clockwise from twelve o'clock
// around the centre.
enum class FillMethod { Horizontal, Radial };

class Image : public Graphic {
  public:
    engine::Color Color;
    std::shared_ptr<const engine::Sprite> Sprite;  // null: plain colour
    ImageShape Shape = ImageShape::Rectangle;
    float CornerRadius = 16.0f;  // canvas units; RoundedRectangle only
    FillMethod Fill = FillMethod::Horizontal;
    // 0 shows nothing, 1 the whole image; values outside are clamped when drawn
    // and by SetFillAmount.
    float FillAmount = 1.0f;

    void SetFillAmount(float amount);
    // What is shown: FillAmount clamped to 0..1 (not-a-number reads 0).
    float ClampedFillAmount() const;

    void Draw(const GraphicFrame& frame) const override;

  protected:
    void OnCreated() override { SetFillAmount(FillAmount); }
};

// The outline of `shape` in `rect` (corners in counter-clockwise order) and the
// convex pieces of it that a fill of `amount` shows. Exposed for the tests and
// the benchmark: the triangles an image emits are fans over these pieces.
std::vector<Vec2> ShapeOutline(ImageShape shape, const UiRect& rect, float corner_radius_px);
std::vector<std::vector<Vec2>> FilledPieces(const std::vector<Vec2>& outline, const UiRect& rect,
                                            FillMethod method, float amount);

}  // namespace engine
