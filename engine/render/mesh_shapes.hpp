#pragma once
// The primitive shapes, centred on the origin. Round shapes stand along y and
// have `segments` vertices around it (clamped to 3..256) and half as many
// bands from pole to pole. Round surfaces have smooth normals; flat faces and
// caps have their own vertices with the face's normal.

#include "engine/render/mesh.hpp"

namespace engine {

inline constexpr int kMinSegments = 3;
inline constexpr int kMaxSegments = 256;

// Edge lengths `size`; 24 vertices, 12 triangles.
Mesh MakeBox(Vec3 size);
Mesh MakeSphere(float radius, int segments = 24);
// `height` is the whole length, caps included; below 2 * radius it is a sphere.
Mesh MakeCapsule(float radius, float height, int segments = 24);
Mesh MakeCylinder(float radius, float height, int segments = 24);
// In the x-z plane, facing +y; `size` is (x, z).
Mesh MakePlane(Vec2 size);
// In the x-y plane, facing -z (towards a camera that looks along +z); `size` is (x, y).
Mesh MakeQuad(Vec2 size);

}  // namespace engine
