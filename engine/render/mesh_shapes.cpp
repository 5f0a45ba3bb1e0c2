#include "engine/render/mesh_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {
namespace {

class MeshBuilder {
  public:
    explicit MeshBuilder(int segments)
        : segments_(std::clamp(segments, kMinSegments, kMaxSegments)) {}

    int Segments() const { return segments_; }
    Mesh Take() { return std::move(mesh_); }

    uint32_t Vertex(Vec3 position, Vec3 normal) {
        mesh_.positions.push_back(position);
        mesh_.normals.push_back(normal);
        return static_cast<uint32_t>(mesh_.positions.size() - 1);
    }

    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // A flat rectangle centre +- u +- v facing `normal`, which cross(u, v) must
    // point along (it is given apart so that a rectangle of no size has one).
    void Face(Vec3 centre, Vec3 u, Vec3 v, Vec3 normal) {
        uint32_t first = Vertex(centre - u - v, normal);
        Vertex(centre + u - v, normal);
        Vertex(centre + u + v, normal);
        Vertex(centre - u + v, normal);
        Triangle(first, first + 1, first + 2);
        Triangle(first, first + 2, first + 3);
    }

    // `Segments()` vertices around y at height `y`; `normal_at` gives each one's
    // normal from its unit direction in the x-z plane. Returns the first index.
    template <class F>
    uint32_t Ring(float radius, float y, F normal_at) {
        auto first = static_cast<uint32_t>(mesh_.positions.size());
        for (int j = 0; j < segments_; ++j) {
            float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / segments_;
            Vec3 around{std::cos(angle), 0.0f, std::sin(angle)};
            Vertex(Vec3(radius * around.x, y, radius * around.z), normal_at(around));
        }
        return first;
    }

    // Joins a ring to the ring below it.
    void Band(uint32_t upper, uint32_t lower) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments_); ++j) {
            uint32_t next = (j + 1) % static_cast<uint32_t>(segments_);
            Triangle(upper + j, upper + next, lower + j);
            Triangle(upper + next, lower + next, lower + j);
        }
    }

    // Closes a ring with a point above it (`above`) or below it.
    void Fan(uint32_t tip, uint32_t ring, bool above) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments_); ++j) {
            uint32_t next = (j + 1) % static_cast<uint32_t>(segments_);
            if (above) {
                Triangle(tip, ring + next, ring + j);
            } else {
                Triangle(tip, ring + j, ring + next);
            }
        }
    }

  private:
    int segments_;
    Mesh mesh_;
};

// A sphere whose upper and lower halves are `half_straight` above and below
// the centre, joined by a straight band: a capsule, or a sphere when 0.
Mesh Rounded(float radius, float half_straight, int segments) {
    MeshBuilder builder(segments);
    int bands = std::max(2, builder.Segments() / 2);
    bool straight = half_straight > 0.0f;
    if (straight) bands += bands % 2;  // an even count puts a ring on the equator
    uint32_t top = builder.Vertex(Vec3(0.0f, radius + half_straight, 0.0f), kUp);
    std::vector<uint32_t> rings;
    for (int k = 1; k < bands; ++k) {
        float polar = std::numbers::pi_v<float> * static_cast<float>(k) / bands;
        float up = std::cos(polar), out = std::sin(polar);
        auto normal = [&](Vec3 around) { return Vec3(out * around.x, up, out * around.z); };
        bool equator = straight && 2 * k == bands;
        float offset = 2 * k < bands ? half_straight : -half_straight;
        if (equator)
            rings.push_back(builder.Ring(radius * out, radius * up + half_straight, normal));
        rings.push_back(builder.Ring(radius * out, radius * up + offset, normal));
    }
    uint32_t bottom = builder.Vertex(Vec3(0.0f, -radius - half_straight, 0.0f), -kUp);
    builder.Fan(top, rings.front(), true);
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
        builder.Band(rings[i], rings[i + 1]);
    builder.Fan(bottom, rings.back(), false);
    return builder.Take();
}

}  // namespace

Mesh MakeBox(Vec3 size) {
    Vec3 half = glm::abs(size) * 0.5f;
    MeshBuilder builder(kMinSegments);
    const Vec3 x = half.x * kRight, y = half.y * kUp, z = half.z * kForward;
    builder.Face(x, y, z, kRight);
    builder.Face(-x, z, y, -kRight);
    builder.Face(y, z, x, kUp);
    builder.Face(-y, x, z, -kUp);
    builder.Face(z, x, y, kForward);
    builder.Face(-z, y, x, -kForward);
    return builder.Take();
}

Mesh MakeSphere(float radius, int segments) {
    return Rounded(std::fabs(radius), 0.0f, segments);
}

Mesh MakeCapsule(float radius, float height, int segments) {
    float r = std::fabs(radius);
    return Rounded(r, std::max(0.0f, std::fabs(height) * 0.5f - r), segments);
}

Mesh MakeCylinder(float radius, float height, int segments) {
    MeshBuilder builder(segments);
    float r = std::fabs(radius), half = std::fabs(height) * 0.5f;
    auto radial = [](Vec3 around) { return around; };
    auto up = [](Vec3) { return kUp; };
    auto down = [](Vec3) { return -kUp; };
    builder.Band(builder.Ring(r, half, radial), builder.Ring(r, -half, radial));
    builder.Fan(builder.Vertex(Vec3(0.0f, half, 0.0f), kUp), builder.Ring(r, half, up), true);
    builder.Fan(builder.Vertex(Vec3(0.0f, -half, 0.0f), -kUp), builder.Ring(r, -half, down), false);
    return builder.Take();
}

Mesh MakePlane(Vec2 size) {
    Vec2 half = glm::abs(size) * 0.5f;
    MeshBuilder builder(kMinSegments);
    builder.Face(Vec3(0.0f), half.y * kForward, half.x * kRight, kUp);
    return builder.Take();
}

Mesh MakeQuad(Vec2 size) {
    Vec2 half = glm::abs(size) * 0.5f;
    MeshBuilder builder(kMinSegments);
    builder.Face(Vec3(0.0f), half.y * kUp, half.x * kRight, -kForward);
    return builder.Take();
}

}  // namespace engine
