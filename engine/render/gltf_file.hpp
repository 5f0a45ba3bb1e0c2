#pragma once
// glTF 2.0 mesh files under content/meshes/ (`.gltf` text with its buffers in
// files beside it or in data: URIs, or one `.glb`), read with tinygltf into one
// Mesh: every triangle primitive of the default scene's nodes, placed by the
// node transforms, with each material's base colour (times COLOR_0) as vertex
// colours. glTF's right-handed axes are turned into ours by mirroring z: a
// model facing +z in the modelling tool faces -z here, towards a camera that
// looks along +z.
//
// The same limits as a JSON mesh file hold (vertices, triangles); a buffer or
// image URI may name only a file in the model's own folder or below it (so
// always inside the content folder), or be a data: URI; sparse accessors,
// points and lines are refused. Every problem is reported against the file
// with a JSON pointer into its glTF document ("/meshes/0/primitives/1").

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/data/problem.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

inline constexpr std::size_t kMaxGltfFileBytes = std::size_t{16} << 20;
// Nodes below each other; deeper scenes (or cycles) are refused.
inline constexpr int kMaxGltfNodeDepth = 32;

// Where URIs of a text glTF may lead: files inside `content_root` (LoadGltf:
// the model's folder), named from `base_dir`. An empty root reads no file at
// all (data: URIs still work).
struct GltfFiles {
    std::filesystem::path content_root;
    std::filesystem::path base_dir;
};

// `bytes` is a .glb when it starts with "glTF", else glTF JSON text. nullptr
// after reporting against `file`.
std::shared_ptr<Mesh> ParseGltf(std::span<const uint8_t> bytes, const std::string& file,
                                const GltfFiles& files, Problems& problems);
// `path` the file on disk; `file` its name inside the content folder.
std::shared_ptr<Mesh> LoadGltf(const std::filesystem::path& path, const std::string& file,
                               Problems& problems);

}  // namespace engine
