/*
 * Shapes are written to shared vertex and index arrays, while batches mark runs of indices drawn
 * with one texture and clip. Each shape calls CountIndices before it appends anything, then pushes
 * exactly the number of indices it announced. SetClip and SetTexture affect only the shapes added
 * after them.
 */
#include "engine/ui/ui_mesh.hpp"

namespace engine {

// Extends the last batch when it has this texture and clip, else opens one.
void UiMeshBuilder::CountIndices(std::size_t index_count) {
    bool same = !out_.batches.empty();
    if (same) {
        const UiBatch& last = out_.batches.back();
        // A view batch is not extended, even if texture and clip agree, so later shapes stay above
        // the view.
        same = !last.view && last.texture == texture_ && last.clipped == clip_.has_value() &&
               (!clip_ || (last.clip_min == clip_->min && last.clip_max == clip_->max));
    }
    if (!same) {
        UiBatch batch;
        batch.texture = texture_;
        // Right only because the shape's own indices have not been pushed yet.
        batch.first_index = static_cast<uint32_t>(out_.indices.size());
        batch.clipped = clip_.has_value();
        if (clip_) {
            batch.clip_min = clip_->min;
            batch.clip_max = clip_->max;
        }
        out_.batches.push_back(std::move(batch));
    }
    out_.batches.back().index_count += static_cast<uint32_t>(index_count);
}

void UiMeshBuilder::AddView(const Camera& camera, const UiRect& rect) {
    UiBatch batch;
    batch.first_index = static_cast<uint32_t>(out_.indices.size());
    batch.clipped = clip_.has_value();
    if (clip_) {
        batch.clip_min = clip_->min;
        batch.clip_max = clip_->max;
    }
    // Only the address is kept, so the camera must live as long as the batch is in use.
    batch.view = &camera;
    batch.view_min = rect.min;
    batch.view_max = rect.max;
    out_.batches.push_back(std::move(batch));
}

// Corners run from bottom left through bottom right and top right to top left, split into
// triangles 0-1-2 and 0-2-3. Indices count from the start of the whole vertex array, hence `base`.
void UiMeshBuilder::AddQuad(const UiRect& position, const UiRect& uv, Color color) {
    CountIndices(6);
    auto base = static_cast<uint32_t>(out_.vertices.size());
    out_.vertices.push_back({position.min, uv.min, color});
    out_.vertices.push_back({{position.max.x, position.min.y}, {uv.max.x, uv.min.y}, color});
    out_.vertices.push_back({position.max, uv.max, color});
    out_.vertices.push_back({{position.min.x, position.max.y}, {uv.min.x, uv.max.y}, color});
    for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
        out_.indices.push_back(base + corner);
}

void UiMeshBuilder::AddConvex(std::span<const Vec2> corners, const UiRect& frame, const UiRect& uv,
                              Color color) {
    if (corners.size() < 3) return;
    // Five corners make three triangles, 0-1-2, 0-2-3 and 0-3-4, so 9 indices. With fewer than two
    // corners the unsigned subtraction would wrap, which the check above prevents.
    CountIndices((corners.size() - 2) * 3);
    auto base = static_cast<uint32_t>(out_.vertices.size());
    Vec2 frame_size = frame.Size();
    // Texture units per unit of position: a frame 200 wide with u from 0.5 to 1 gives 0.0025, so a
    // corner 100 in gets 0.75. A frame with no extent on an axis gives 0 instead of a division by
    // zero.
    Vec2 per_unit{frame_size.x != 0.0f ? uv.Width() / frame_size.x : 0.0f,
                  frame_size.y != 0.0f ? uv.Height() / frame_size.y : 0.0f};
    for (Vec2 corner : corners)
        out_.vertices.push_back({corner, uv.min + (corner - frame.min) * per_unit, color});
    // A fan from the first corner covers a convex polygon exactly.
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
        out_.indices.push_back(base);
        out_.indices.push_back(base + i);
        out_.indices.push_back(base + i + 1);
    }
}

}  // namespace engine
