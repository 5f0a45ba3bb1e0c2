/*
 * Measures a mesh, checks that its arrays agree, and rebuilds its normals from its triangles. The
 * functions work straight on the arrays and keep nothing between calls. GetBounds gives a local
 * box that Transformed can carry into another space, while Problem describes the first mismatch it
 * meets and repairs nothing.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>

namespace engine {

bool Bounds::Contains(Vec3 point) const {
    return glm::all(glm::greaterThanEqual(point, min)) && glm::all(glm::lessThanEqual(point, max));
}

Bounds Bounds::Transformed(const Mat4& transform) const {
    Bounds moved;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the number choose max or min per axis: corner 5 is 101 in binary, so
        // it takes max.x, min.y and max.z.
        Vec3 local{corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y,
                   corner & 4 ? max.z : min.z};
        Vec3 point = Vec3(transform * Vec4(local, 1.0f));
        // Corner 0 starts the box; growing it from the default zero box would always take in the
        // origin.
        moved.min = corner == 0 ? point : glm::min(moved.min, point);
        moved.max = corner == 0 ? point : glm::max(moved.max, point);
    }
    return moved;
}

Bounds Mesh::GetBounds() const {
    if (positions.empty()) return {};
    Bounds bounds{positions.front(), positions.front()};
    for (Vec3 point : positions) {
        bounds.min = glm::min(bounds.min, point);
        bounds.max = glm::max(bounds.max, point);
    }
    return bounds;
}

std::string Mesh::Problem() const {
    const std::string vertices = std::to_string(positions.size());
    if (normals.size() != positions.size())
        return std::to_string(normals.size()) + " normals for " + vertices + " positions";
    if (!colors.empty() && colors.size() != positions.size())
        return std::to_string(colors.size()) + " colours for " + vertices + " positions";
    if (indices.size() % 3 != 0)
        return std::to_string(indices.size()) + " indices do not make whole triangles";
    auto past = std::find_if(indices.begin(), indices.end(),
                             [&](uint32_t index) { return index >= positions.size(); });
    if (past != indices.end())
        return "index " + std::to_string(*past) + " is past the last of " + vertices + " vertices";
    return "";
}

void RecalculateNormals(Mesh& mesh) {
    mesh.normals.assign(mesh.positions.size(), Vec3(0.0f));
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (std::max({a, b, c}) >= mesh.positions.size()) continue;  // Problem() reports these
        // Twice the triangle's area along its normal: larger faces weigh more.
        Vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a],
                               mesh.positions[c] - mesh.positions[a]);
        for (uint32_t corner : {a, b, c})
            mesh.normals[corner] += face;
    }
    for (Vec3& normal : mesh.normals) {
        float length = glm::length(normal);
        // Faces without area, or faces that cancel each other out, leave a zero sum, which cannot
        // be divided by its length.
        normal = length > 0.0f ? normal / length : kUp;
    }
}

}  // namespace engine
