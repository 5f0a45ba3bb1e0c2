#pragma once
// Triangle meshes kept on the CPU: the shapes the renderer draws, and what the
// slicing kit cuts. Meshes are shared read-only (std::shared_ptr<const Mesh>);
// whoever changes one makes a new one, so a renderer may compare pointers to
// know whether to upload again.
//
// Winding: for a triangle (a, b, c), cross(b - a, c - a) points out of its
// front face, i.e. the corners run clockwise seen from the front in our
// left-handed view (x right, y up, z forward).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// An axis-aligned box, min <= max on each axis.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};

    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
    bool Contains(Vec3 point) const;
    // The box around this one's eight corners moved by `transform`.
    Bounds Transformed(const Mat4& transform) const;
};

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // one per position, unit length
    std::vector<Color> colors;      // empty, or one per position (multiplied by the tint)
    std::vector<uint32_t> indices;  // three per triangle

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }
    bool Empty() const { return indices.empty(); }
    // The box around every position; a zero box at the origin when there is none.
    Bounds GetBounds() const;
    // What is wrong with the arrays ("" when nothing): counts that do not match,
    // indices past the last vertex, an index count that is not whole triangles.
    std::string Problem() const;
};

// Smooth normals: each vertex gets the area-weighted mean of the face normals
// of the triangles that use it (a vertex no triangle uses gets +y).
void RecalculateNormals(Mesh& mesh);

}  // namespace engine
