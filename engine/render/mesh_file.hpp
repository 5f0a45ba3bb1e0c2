#pragma once
// Mesh files under content/meshes/:
//
//   {"format": 1, "type": "Mesh",
//    "positions": [[0, 0, 0], [0, 1, 0], [1, 0, 0]],
//    "indices": [0, 1, 2],
//    "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1]],   // optional: smooth ones are made
//    "colors": ["#ff0000", "#00ff00", "#0000ff"]}        // optional
//
// Triangles wind as Mesh says: cross(b - a, c - a) points out of the front face.

#include <cstddef>

#include "engine/data/json_document.hpp"
#include "engine/data/read_context.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

// Content limits of a mesh file: far above a hand-made prop, and a mesh the
// renderer uploads and the slicer cuts without a pause.
inline constexpr std::size_t kMaxMeshVertices = 65536;
inline constexpr std::size_t kMaxMeshTriangles = 131072;

// Reports every problem of the record against `context`; false when there was one.
bool ReadMesh(Mesh& mesh, const Json& root, const ReadContext& context);

}  // namespace engine
