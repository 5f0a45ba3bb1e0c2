#pragma once
// Cutting a closed triangle mesh in two along a plane, for the slicing kit.
//
// Each side comes back closed: triangles that cross the plane are split (positions,
// normals and colours interpolated along the crossed edges), and the holes the cut
// leaves are capped with fans around each cut loop's centroid, flat, with the cap
// facing out of its own side (-normal on the side above the plane, +normal below).
// Caps are exact for convex cut loops (every primitive shape) and for loops that are
// star-shaped around their centroid.
//
// Vertices on the plane count as above it, so a plane through a ring of vertices cuts
// no edge twice. A side that would hold no volume (a plane that misses the mesh, or
// only touches it) is empty and the other side is the whole mesh.

#include "engine/render/mesh.hpp"

namespace engine {

// The points x with dot(Normal, x) == Distance; Normal is unit length.
struct Plane {
    Vec3 Normal{0.0f, 1.0f, 0.0f};
    float Distance = 0.0f;

    static Plane Through(Vec3 point, Vec3 unit_normal) {
        return {unit_normal, glm::dot(unit_normal, point)};
    }
    // Positive on the side Normal points to.
    float SignedDistance(Vec3 point) const { return glm::dot(Normal, point) - Distance; }
};

struct MeshHalves {
    Mesh above;  // where SignedDistance >= 0
    Mesh below;
};

MeshHalves SplitMesh(const Mesh& mesh, const Plane& plane);

// The volume a closed mesh encloses, positive when its faces point outwards.
float MeshVolume(const Mesh& mesh);

// Whether the plane passes between some of the mesh's vertices (strictly on both sides).
bool PlaneCrosses(const Mesh& mesh, const Plane& plane);

}  // namespace engine
