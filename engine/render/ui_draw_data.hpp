#pragma once
// What the user interface asks the renderer to draw on top of the world:
// coloured, optionally textured triangles in screen pixels (origin at the
// bottom left, y up), in draw order. The widgets fill it each frame; the
// renderer owns the GPU copies of the textures it references.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Camera;

// Pixels kept on the CPU. `id` is unique per texture for the life of the
// process (never reused, so a renderer may cache by it); `version` grows
// whenever `pixels` change, telling the renderer to upload again.
struct CpuTexture {
    enum class Format { Rgba8, Alpha8 };  // Alpha8: coverage only (font atlases)

    uint64_t id = NextId();
    uint64_t version = 0;
    int width = 0;
    int height = 0;
    Format format = Format::Rgba8;
    std::vector<uint8_t> pixels;  // rows bottom to top, tightly packed

    static uint64_t NextId() {
        static uint64_t next = 0;
        return ++next;
    }
};

struct UiVertex {
    Vec2 position{0.0f};  // screen pixels
    Vec2 uv{0.0f};        // ignored for untextured batches
    Color color;  // multiplied with the texture (Alpha8 textures: white with coverage alpha)
};

// A run of indices drawn with one texture and one clip rectangle; or, when
// `view` is set, no indices but that camera's picture of its layers, drawn into
// [view_min, view_max) (inside the clip rectangle) over what lies beneath. The
// camera must stay alive until the data is drawn (the widgets rebuild it every
// frame, just before drawing).
struct UiBatch {
    std::shared_ptr<const CpuTexture> texture;  // null: plain colour
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    bool clipped = false;  // when set, only pixels inside [clip_min, clip_max) are drawn
    Vec2 clip_min{0.0f};
    Vec2 clip_max{0.0f};
    const Camera* view = nullptr;
    Vec2 view_min{0.0f};
    Vec2 view_max{0.0f};
};

struct UiDrawData {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    std::vector<UiBatch> batches;

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
    bool Empty() const { return batches.empty(); }
};

}  // namespace engine
