// libFuzzer target for glTF models. Each input is a file's bytes: a .glb when it
// starts with "glTF", else glTF JSON text. No file is read beside it (an empty
// content root), so buffer URIs work only as data: URIs. A mesh that reads is one
// the renderer accepts, within the vertex and triangle limits, with finite
// positions, unit normals and one colour per position or none.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/render/gltf_file.hpp"
#include "engine/render/mesh_file.hpp"
#include "guarantee.hpp"

namespace {

bool Finite(engine::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::shared_ptr<engine::Mesh> ParseWithoutFiles(std::span<const uint8_t> bytes,
                                                const std::string& file,
                                                engine::Problems& problems) {
    return engine::ParseGltf(bytes, file, engine::GltfFiles{}, problems);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    using namespace engine::fuzz;
    std::shared_ptr<Mesh> mesh = ReadBytes(ParseWithoutFiles, data, size, "meshes/fuzz.glb");
    if (!mesh) return 0;
    Require(mesh->Problem().empty(), "a mesh the renderer would refuse: " + mesh->Problem());
    Require(!mesh->Empty(), "a mesh without triangles");
    Require(mesh->VertexCount() <= kMaxMeshVertices && mesh->TriangleCount() <= kMaxMeshTriangles,
            "a mesh past the limits");
    Require(mesh->normals.size() == mesh->positions.size(), "not one normal per position");
    Require(mesh->colors.empty() || mesh->colors.size() == mesh->positions.size(),
            "colours that are not one per position");
    for (Vec3 position : mesh->positions)
        Require(Finite(position), "a position that is not finite");
    for (Vec3 normal : mesh->normals)
        Require(Finite(normal) && std::fabs(glm::length(normal) - 1.0f) < 1e-3f,
                "a normal that is not unit");
    return 0;
}
