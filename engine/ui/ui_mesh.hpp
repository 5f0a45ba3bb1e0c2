#pragma once
// Appends coloured, optionally textured convex shapes to a UiDrawData, opening a
// new batch only when the texture or the clip rectangle changes, so that a run
// of plain widgets or of one font's glyphs is one draw call.

#include <memory>
#include <optional>
#include <span>

#include "engine/render/ui_draw_data.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

class UiMeshBuilder {
  public:
    explicit UiMeshBuilder(UiDrawData& out) : out_(out) {}

    void SetClip(std::optional<UiRect> clip) { clip_ = clip; }
    void SetTexture(std::shared_ptr<const CpuTexture> texture) { texture_ = std::move(texture); }

    void AddQuad(const UiRect& position, const UiRect& uv, Color color);
    // A convex polygon (corners in order, either winding) whose texture
    // coordinates map `frame` linearly onto `uv`. Fewer than three corners add nothing.
    void AddConvex(std::span<const Vec2> corners, const UiRect& frame, const UiRect& uv,
                   Color color);
    // A batch of its own that draws `camera`'s picture into `rect` (clipped as
    // the widgets are); the shapes added after it go into a new batch above it.
    void AddView(const Camera& camera, const UiRect& rect);

  private:
    void CountIndices(std::size_t index_count);

    UiDrawData& out_;
    std::optional<UiRect> clip_;
    std::shared_ptr<const CpuTexture> texture_;
};

}  // namespace engine
