/*
 * Turns a glTF model, JSON text or .glb, into one Mesh. LoadGltf reads the bytes and passes them
 * to ParseGltf, which has tinygltf parse them; files the model names are read through callbacks
 * that first test the path against the content root. A Reader then walks scene roots, nodes and
 * primitives, appending vertices and indices to a single mesh and carrying the node transforms
 * down as it goes. Each step that fails reports its problem and returns false, and the callers
 * stop there, so a half-built mesh is never handed out. Numbers from the model are range-checked
 * before they are used to index anything.
 */
#include "engine/render/gltf_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include <tiny_gltf.h>

#include "engine/data/file_bytes.hpp"
#include "engine/render/mesh_file.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kTriangles = 4;  // glTF primitive mode; tinygltf reads a missing mode as -1

// --- Files a text glTF names ---------------------------------------------------

// The file's canonical path when it lies inside the root; empty otherwise.
fs::path InsideRoot(const GltfFiles& files, const std::string& joined) {
    if (files.content_root.empty() || joined.empty()) return {};
    std::error_code error;
    // Both paths are resolved before they are compared, so ".." and symbolic links count as the
    // place they lead to. The weak form accepts a path whose last parts do not exist; whether
    // there is a file is decided by the callers.
    fs::path root = fs::weakly_canonical(files.content_root, error);
    if (error) return {};
    fs::path target = fs::weakly_canonical(fs::path(joined), error);
    if (error) return {};
    // Compares whole path components, not characters: with root /c/mesh, the target /c/mesh2/a.bin
    // stops at "mesh" against "mesh2" and is refused, though its text begins with the root's.
    auto [root_end, target_at] =
        std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    // The root must be used up and the target must have something left, so the root folder itself
    // does not count as inside.
    if (root_end != root.end() || target_at == target.end()) return {};
    return target;
}

// `user` is the GltfFiles that ParseGltf registers with the loader. The error code makes file
// system trouble read as "no such file" instead of throwing through tinygltf.
bool FileExists(const std::string& path, void* user) {
    fs::path inside = InsideRoot(*static_cast<const GltfFiles*>(user), path);
    std::error_code error;
    return !inside.empty() && fs::is_regular_file(inside, error);
}

// tinygltf joins the base folder and the URI itself; nothing is expanded.
std::string ExpandFilePath(const std::string& path, void*) {
    return path;
}

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                   void* user) {
    fs::path inside = InsideRoot(*static_cast<const GltfFiles*>(user), path);
    if (inside.empty()) {
        *err += "a URI may name only a file inside the content folder: " + path + "\n";
        return false;
    }
    // These problems are dropped with the function. The failure travels back in `err` instead, and
    // ParseGltf reports it against the model file.
    Problems problems;
    // Every buffer file has the same size limit as the model file itself.
    auto bytes = ReadFileBytes(inside, path, kMaxGltfFileBytes, "a glTF file is at most", problems);
    if (!bytes) {
        *err += "cannot read " + path + "\n";
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}

bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&,
                    void*) {
    *err += "writing files is not allowed\n";
    return false;
}

// Meshes carry no textures: images are accepted and left undecoded.
bool IgnoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                 const unsigned char*, int, void*) {
    return true;
}

// --- Accessors -----------------------------------------------------------------

std::size_t ComponentBytes(int component_type) {
    switch (component_type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            // No size is known for other types. Access tests the type against its caller's list
            // before it asks, so 0 does not reach the stride arithmetic from there.
            return 0;
    }
}

std::size_t ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        default:
            return 0;
    }
}

// One accessor's elements, checked to lie inside its buffer.
struct View {
    // Points into a buffer owned by the tinygltf model, so a View must not outlive that model.
    const uint8_t* data = nullptr;
    std::size_t count = 0;
    // Bytes from the start of one element to the start of the next; larger than the element when
    // attributes are interleaved.
    std::size_t stride = 0;
    std::size_t components = 0;
    int component_type = 0;
    bool normalized = false;

    // Component `c` of element `i` as a float (normalised integers to 0..1).
    float Get(std::size_t i, std::size_t c) const {
        // With tightly packed float VEC3 elements the stride is 12, so element 2, component 1 lies
        // at byte 2 * 12 + 1 * 4 = 28. Neither `i` nor `c` is checked here: callers stay below
        // `count` and `components`.
        const uint8_t* at = data + i * stride + c * ComponentBytes(component_type);
        switch (component_type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float value;
                // Copied rather than read through a float pointer, since the bytes need not be
                // aligned for a float.
                std::memcpy(&value, at, 4);
                return value;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized ? at[0] / 255.0f : static_cast<float>(at[0]);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t value;
                std::memcpy(&value, at, 2);
                return normalized ? value / 65535.0f : static_cast<float>(value);
            }
            default:
                return 0.0f;
        }
    }
    // Reads element `i` of an index accessor. The value is whatever the file holds; AddPrimitive
    // compares it with the vertex count before using it.
    uint32_t Index(std::size_t i) const {
        const uint8_t* at = data + i * stride;
        switch (component_type) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return at[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t value;
                std::memcpy(&value, at, 2);
                return value;
            }
            // Only UNSIGNED_INT gets here, because AddPrimitive accepts just the three unsigned
            // types for indices.
            default: {
                uint32_t value;
                std::memcpy(&value, at, 4);
                return value;
            }
        }
    }
};

// Builds one mesh from one parsed model. It borrows the model, file name and problem list, which
// must outlive it, and Read moves the mesh out at the end, so a Reader serves for a single call.
class Reader {
  public:
    Reader(const tinygltf::Model& model, const std::string& file, Problems& problems)
        : model_(model), file_(file), problems_(problems) {}

    std::shared_ptr<Mesh> Read();

  private:
    // Returns false so that a check can report and leave in one statement.
    bool Fail(const std::string& pointer, const std::string& message) {
        problems_.Error(file_, pointer, message);
        return false;
    }
    // The accessor `index`, referred to at `pointer`, if its type is one of `types`.
    bool Access(int index, const std::string& pointer, std::initializer_list<int> types,
                std::initializer_list<int> component_types, View& out);
    bool AddNode(int index, const glm::mat4& parent, int depth, const std::string& pointer);
    bool AddPrimitive(const tinygltf::Primitive& primitive, const glm::mat4& placement,
                      const std::string& pointer);
    // Sets `ok` to false on failure and otherwise leaves it alone, so the caller must start it at
    // true.
    Color MaterialColor(int material, const std::string& pointer, bool& ok);

    const tinygltf::Model& model_;
    const std::string& file_;
    Problems& problems_;
    Mesh mesh_;
    // True once some primitive brought a base colour or COLOR_0; while it is false, the gathered
    // vertex colours are all white and Read drops them.
    bool coloured_ = false;
    // One flag per node, kept for the whole walk and not undone on the way back up.
    std::vector<bool> visited_;
};

bool Reader::Access(int index, const std::string& pointer, std::initializer_list<int> types,
                    std::initializer_list<int> component_types, View& out) {
    // The checks follow the chain accessor, bufferView, buffer, each index being tested before it
    // is used. `out` may be partly filled when this returns false and must not be read then.
    if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size())
        return Fail(pointer, "accessor " + std::to_string(index) + " does not exist: there are " +
                                 std::to_string(model_.accessors.size()));
    const tinygltf::Accessor& accessor = model_.accessors[index];
    const std::string at = "/accessors/" + std::to_string(index);
    if (accessor.sparse.isSparse) return Fail(at, "sparse accessors are not supported");
    if (std::find(types.begin(), types.end(), accessor.type) == types.end())
        return Fail(at, "the accessor's type does not suit " + pointer);
    if (std::find(component_types.begin(), component_types.end(), accessor.componentType) ==
        component_types.end())
        return Fail(at, "the accessor's componentType " + std::to_string(accessor.componentType) +
                            " does not suit " + pointer);
    // The limit is the number of corners in the largest allowed mesh, the most that an index
    // accessor could need.
    if (accessor.count > 3 * kMaxMeshTriangles)
        return Fail(at, "count " + std::to_string(accessor.count) + " is past the limit of " +
                            std::to_string(3 * kMaxMeshTriangles));
    if (accessor.bufferView < 0 ||
        static_cast<std::size_t>(accessor.bufferView) >= model_.bufferViews.size())
        return Fail(at, "bufferView " + std::to_string(accessor.bufferView) + " does not exist");
    const tinygltf::BufferView& view = model_.bufferViews[accessor.bufferView];
    const std::string view_at = "/bufferViews/" + std::to_string(accessor.bufferView);
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model_.buffers.size())
        return Fail(view_at, "buffer " + std::to_string(view.buffer) + " does not exist");
    const std::vector<unsigned char>& buffer = model_.buffers[view.buffer].data;
    // 64-bit sums of values each below 2^32 do not overflow.
    uint64_t view_end = uint64_t(view.byteOffset) + uint64_t(view.byteLength);
    if (view.byteOffset > buffer.size() || view_end > buffer.size())
        return Fail(view_at, "the view reaches past the end of its buffer (" +
                                 std::to_string(buffer.size()) + " bytes)");
    out.components = ComponentCount(accessor.type);
    out.component_type = accessor.componentType;
    out.normalized = accessor.normalized;
    std::size_t element = out.components * ComponentBytes(accessor.componentType);
    // A byteStride of 0 means the elements are tightly packed.
    out.stride = view.byteStride == 0 ? element : view.byteStride;
    if (out.stride < element)
        return Fail(view_at, "byteStride " + std::to_string(view.byteStride) +
                                 " is less than one element (" + std::to_string(element) +
                                 " bytes)");
    out.count = accessor.count;
    // The last element needs only its own bytes, not a full stride: offset 4, stride 16, 3
    // elements of 12 bytes need 4 + 32 + 12 = 48. A count of 0 is handled apart because count - 1
    // would wrap round.
    uint64_t needed =
        accessor.count == 0
            ? 0
            : uint64_t(accessor.byteOffset) + uint64_t(out.stride) * (accessor.count - 1) + element;
    // The offset is tested by itself because an empty accessor needs 0 bytes and would otherwise
    // pass with any offset.
    if (accessor.byteOffset > view.byteLength || needed > view.byteLength)
        return Fail(at, "the accessor reads past the end of its bufferView (" +
                            std::to_string(view.byteLength) + " bytes)");
    out.data = buffer.data() + view.byteOffset + accessor.byteOffset;
    return true;
}

// `v` made unit in double precision (float squares of 1e-20 vanish), or +y for a
// direction that has none: a normal from the file, or one made from its triangles.
glm::vec3 UnitOrUp(glm::vec3 v) {
    glm::dvec3 wide(v);
    double length = glm::length(wide);
    if (!std::isfinite(length) || length <= 0.0) return {0.0f, 1.0f, 0.0f};
    glm::vec3 unit(wide / length);
    float check = glm::length(unit);
    // Measured again after rounding to float; a result that is no longer of unit length within
    // 1e-4 also becomes +y.
    return std::isfinite(check) && std::fabs(check - 1.0f) < 1e-4f ? unit : glm::vec3{0, 1, 0};
}

// glTF colours are linear; ours are as shown on screen.
float ToDisplay(double linear) {
    // A value that is not finite counts as 1, and clamping keeps the base of the power from being
    // negative. A linear 0.5 comes out as about 0.73.
    double clamped = std::clamp(std::isfinite(linear) ? linear : 1.0, 0.0, 1.0);
    return static_cast<float>(std::pow(clamped, 1.0 / 2.2));
}

Color Reader::MaterialColor(int material, const std::string& pointer, bool& ok) {
    // A negative index means the primitive has no material. White leaves COLOR_0 unchanged when
    // the two are multiplied.
    if (material < 0) return Color{1.0f, 1.0f, 1.0f, 1.0f};
    if (static_cast<std::size_t>(material) >= model_.materials.size()) {
        ok =
            Fail(pointer + "/material", "material " + std::to_string(material) + " does not exist");
        return Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
    const std::vector<double>& factor =
        model_.materials[material].pbrMetallicRoughness.baseColorFactor;
    if (factor.size() != 4) return Color{1.0f, 1.0f, 1.0f, 1.0f};
    coloured_ = true;
    // Alpha is coverage, not light, so it is clamped but does not go through the display curve.
    return Color{
        ToDisplay(factor[0]), ToDisplay(factor[1]), ToDisplay(factor[2]),
        static_cast<float>(std::clamp(std::isfinite(factor[3]) ? factor[3] : 1.0, 0.0, 1.0))};
}

// Appends one primitive to mesh_. On failure, vertices or indices already added stay there, which
// is harmless only because Read then returns no mesh.
bool Reader::AddPrimitive(const tinygltf::Primitive& primitive, const glm::mat4& placement,
                          const std::string& pointer) {
    if (primitive.mode != kTriangles && primitive.mode != -1)
        return Fail(pointer + "/mode",
                    "mode " + std::to_string(primitive.mode) + " is not triangles (4)");
    auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end())
        return Fail(pointer + "/attributes", "missing \"POSITION\"");
    View positions;
    if (!Access(position->second, pointer + "/attributes/POSITION", {TINYGLTF_TYPE_VEC3},
                {TINYGLTF_COMPONENT_TYPE_FLOAT}, positions))
        return false;
    // Indices in the file count from 0 within the primitive. Adding `first` moves them to where
    // its vertices land in the shared mesh: with 100 vertices already there, index 2 becomes 102.
    const std::size_t first = mesh_.positions.size();
    if (first + positions.count > kMaxMeshVertices)
        return Fail(pointer, "the model has more than " + std::to_string(kMaxMeshVertices) +
                                 " vertices, a mesh's limit");
    View normals;
    bool has_normals = false;
    if (auto found = primitive.attributes.find("NORMAL"); found != primitive.attributes.end()) {
        if (!Access(found->second, pointer + "/attributes/NORMAL", {TINYGLTF_TYPE_VEC3},
                    {TINYGLTF_COMPONENT_TYPE_FLOAT}, normals))
            return false;
        // The vertex loop reads normals and colours by the position's number, so a shorter
        // accessor would be read past its end.
        if (normals.count != positions.count)
            return Fail(pointer + "/attributes/NORMAL", "expected one normal per position");
        has_normals = true;
    }
    View colors;
    bool has_colors = false;
    if (auto found = primitive.attributes.find("COLOR_0"); found != primitive.attributes.end()) {
        if (!Access(found->second, pointer + "/attributes/COLOR_0",
                    {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4},
                    {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                    colors))
            return false;
        if (colors.count != positions.count)
            return Fail(pointer + "/attributes/COLOR_0", "expected one colour per position");
        has_colors = true;
        coloured_ = true;
    }
    bool ok = true;
    const Color tint = MaterialColor(primitive.material, pointer, ok);
    if (!ok) return false;

    // glTF to ours: mirror z. A mirroring placement flips the winding once more.
    const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    // The matrix on the right acts first: a point is placed by its node and then mirrored, so
    // under an identity placement (1, 2, 3) becomes (1, 2, -3).
    const glm::mat4 to_ours = mirror * placement;
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, where
    // the plain matrix would tilt them. A placement that flattens an axis to zero has no inverse;
    // the values that result are not finite, and UnitOrUp turns them into +y.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(to_ours)));
    // A node that mirrors the mesh keeps its front faces by winding them the
    // other way (as glTF asks); mirroring z into our axes turns them once more.
    const bool mirrored_by_node = glm::determinant(glm::mat3(placement)) < 0.0f;
    for (std::size_t i = 0; i < positions.count; ++i) {
        glm::vec3 local{positions.Get(i, 0), positions.Get(i, 1), positions.Get(i, 2)};
        glm::vec3 placed = glm::vec3(to_ours * glm::vec4(local, 1.0f));
        // Tested after the transform, so this catches both bad values in the file and finite ones
        // that overflow when placed.
        if (!std::isfinite(placed.x) || !std::isfinite(placed.y) || !std::isfinite(placed.z))
            return Fail(pointer + "/attributes/POSITION",
                        "position " + std::to_string(i) + " is not a finite number");
        mesh_.positions.push_back(placed);
        // Stands in when the file has no normals, keeping the arrays equally long until the
        // computed normals replace it below.
        glm::vec3 normal{0.0f, 1.0f, 0.0f};
        if (has_normals)
            normal = UnitOrUp(normal_matrix *
                              glm::vec3{normals.Get(i, 0), normals.Get(i, 1), normals.Get(i, 2)});
        mesh_.normals.push_back(normal);
        Color color = tint;
        if (has_colors) {
            color.r *= colors.Get(i, 0);
            color.g *= colors.Get(i, 1);
            color.b *= colors.Get(i, 2);
            if (colors.components == 4) color.a *= colors.Get(i, 3);
        }
        // Pushed even for an uncoloured primitive, because a later one may bring colours and the
        // array must then match the positions one for one.
        mesh_.colors.push_back(color);
    }

    // Marks where this primitive's indices begin, so the winding and normal steps below leave
    // earlier primitives alone.
    const std::size_t corners_before = mesh_.indices.size();
    if (primitive.indices >= 0) {
        View indices;
        if (!Access(primitive.indices, pointer + "/indices", {TINYGLTF_TYPE_SCALAR},
                    {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                    indices))
            return false;
        if (indices.count % 3 != 0)
            return Fail(pointer + "/indices",
                        std::to_string(indices.count) + " indices do not make whole triangles");
        if (corners_before + indices.count > 3 * kMaxMeshTriangles)
            return Fail(pointer, "the model has more than " + std::to_string(kMaxMeshTriangles) +
                                     " triangles, a mesh's limit");
        for (std::size_t i = 0; i < indices.count; ++i) {
            uint32_t index = indices.Index(i);
            // Compared with this primitive's own count, not the whole mesh, so an index cannot
            // reach another primitive's vertices.
            if (index >= positions.count)
                return Fail(pointer + "/indices",
                            "index " + std::to_string(index) + " at " + std::to_string(i) +
                                " is not a vertex: there are " + std::to_string(positions.count));
            mesh_.indices.push_back(static_cast<uint32_t>(first + index));
        }
    } else {
        // Without indices each run of three positions is a triangle: six positions give corners 0,
        // 1, 2 and 3, 4, 5.
        if (positions.count % 3 != 0)
            return Fail(pointer + "/attributes/POSITION",
                        "without indices the positions must make whole triangles");
        if (corners_before + positions.count > 3 * kMaxMeshTriangles)
            return Fail(pointer, "the model has more than " + std::to_string(kMaxMeshTriangles) +
                                     " triangles, a mesh's limit");
        for (std::size_t i = 0; i < positions.count; ++i)
            mesh_.indices.push_back(static_cast<uint32_t>(first + i));
    }
    // Swaps two corners when the whole transform mirrors. An identity placement is mirrored once
    // by z, so (0, 1, 2) becomes (0, 2, 1); a node scaled by (-1, 1, 1) mirrors too, the two
    // cancel, and the order stays.
    if (!mirrored_by_node)
        for (std::size_t i = corners_before; i + 2 < mesh_.indices.size(); i += 3)
            std::swap(mesh_.indices[i + 1], mesh_.indices[i + 2]);
    // Comes after the swap so that RecalculateNormals sees the final winding. It works on a
    // separate mesh holding just this primitive, so normals read from the file for earlier
    // primitives are not overwritten.
    if (!has_normals) {
        Mesh part;
        part.positions.assign(mesh_.positions.begin() + static_cast<std::ptrdiff_t>(first),
                              mesh_.positions.end());
        // Undoes the shift by `first`, since the separate mesh numbers its vertices from 0.
        for (std::size_t i = corners_before; i < mesh_.indices.size(); ++i)
            part.indices.push_back(static_cast<uint32_t>(mesh_.indices[i] - first));
        RecalculateNormals(part);
        std::transform(part.normals.begin(), part.normals.end(),
                       mesh_.normals.begin() + static_cast<std::ptrdiff_t>(first), UnitOrUp);
    }
    return true;
}

glm::mat4 NodePlacement(const tinygltf::Node& node) {
    // A full matrix takes precedence; translation, rotation and scale are then not looked at.
    if (node.matrix.size() == 16) {
        glm::mat4 matrix(1.0f);
        // Both glTF and glm go column by column, so values 12 to 14, the translation, land in
        // matrix[3][0] to matrix[3][2].
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                matrix[column][row] = static_cast<float>(node.matrix[column * 4 + row]);
        return matrix;
    }
    // Each step multiplies on the right, so a point is scaled first, then rotated, then moved.
    // With scale 2 and translation 5 along x, x = 1 ends at 7.
    glm::mat4 placement(1.0f);
    if (node.translation.size() == 3)
        placement = glm::translate(
            placement, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
    if (node.rotation.size() == 4) {
        // glTF stores a quaternion as x, y, z, w, while this constructor takes w first.
        glm::quat rotation(
            static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
            static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
        float length = glm::length(rotation);
        // Divided by its length because a quaternion that is not of unit length would not give a
        // pure rotation. One of zero or non-finite length is left out, as if the node had no
        // rotation.
        if (std::isfinite(length) && length > 0.0f) placement *= glm::mat4_cast(rotation / length);
    }
    if (node.scale.size() == 3)
        placement = glm::scale(placement, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    return placement;
}

// Adds a node's mesh and then its children, depth first. `parent` is the product of all placements
// above the node, and `depth` is 0 for a scene root.
bool Reader::AddNode(int index, const glm::mat4& parent, int depth, const std::string& pointer) {
    if (index < 0 || static_cast<std::size_t>(index) >= model_.nodes.size())
        return Fail(pointer, "node " + std::to_string(index) + " does not exist: there are " +
                                 std::to_string(model_.nodes.size()));
    const std::string at = "/nodes/" + std::to_string(index);
    // A node may have only one parent in glTF, so a second visit is an error. The flag is set
    // before the children are walked, so a cycle is refused as soon as it comes back round.
    if (visited_[index]) return Fail(at, "the node is placed twice (or in a cycle)");
    if (depth > kMaxGltfNodeDepth)
        return Fail(at, "nodes nest deeper than " + std::to_string(kMaxGltfNodeDepth));
    visited_[index] = true;
    const tinygltf::Node& node = model_.nodes[index];
    // Computed even for a node without a mesh, because its children inherit the placement.
    const glm::mat4 placement = parent * NodePlacement(node);
    if (node.mesh >= 0) {
        if (static_cast<std::size_t>(node.mesh) >= model_.meshes.size())
            return Fail(at + "/mesh", "mesh " + std::to_string(node.mesh) + " does not exist");
        // Several nodes may share a mesh. Each one adds its own placed copy, and all the copies
        // count towards the vertex and triangle limits.
        const tinygltf::Mesh& mesh = model_.meshes[node.mesh];
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
            if (!AddPrimitive(
                    mesh.primitives[p], placement,
                    "/meshes/" + std::to_string(node.mesh) + "/primitives/" + std::to_string(p)))
                return false;
    }
    for (std::size_t c = 0; c < node.children.size(); ++c)
        if (!AddNode(node.children[c], placement, depth + 1, at + "/children/" + std::to_string(c)))
            return false;
    return true;
}

std::shared_ptr<Mesh> Reader::Read() {
    // Must come before any AddNode call, which indexes visited_ having checked the node number
    // only against model_.nodes.
    visited_.assign(model_.nodes.size(), false);
    bool ok = true;
    if (model_.scenes.empty()) {
        // No scene: every mesh once, unplaced.
        for (std::size_t m = 0; m < model_.meshes.size() && ok; ++m)
            for (std::size_t p = 0; p < model_.meshes[m].primitives.size() && ok; ++p)
                ok = AddPrimitive(
                    model_.meshes[m].primitives[p], glm::mat4(1.0f),
                    "/meshes/" + std::to_string(m) + "/primitives/" + std::to_string(p));
    } else {
        int scene = model_.defaultScene;
        // The default scene is negative when the file names none; the first scene is used then.
        if (scene < 0) scene = 0;
        if (static_cast<std::size_t>(scene) >= model_.scenes.size()) {
            Fail("/scene", "scene " + std::to_string(scene) + " does not exist");
            return nullptr;
        }
        const std::vector<int>& roots = model_.scenes[scene].nodes;
        for (std::size_t n = 0; n < roots.size() && ok; ++n)
            ok = AddNode(roots[n], glm::mat4(1.0f), 0,
                         "/scenes/" + std::to_string(scene) + "/nodes/" + std::to_string(n));
    }
    if (!ok) return nullptr;
    if (mesh_.Empty()) {
        Fail("", "the model has no triangles");
        return nullptr;
    }
    if (!coloured_) mesh_.colors.clear();
    return std::make_shared<Mesh>(std::move(mesh_));
}

// The bytes are copied because `at` need not be aligned. The caller must have made sure that four
// bytes follow it.
uint32_t Word(std::span<const uint8_t> bytes, std::size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The chunks of a .glb lie inside it. Checked here because tinygltf 2.7 reads a
// BIN chunk up to 8 bytes past the end of the file when its length says so.
bool CheckGlbChunks(std::span<const uint8_t> bytes, const std::string& file, Problems& problems) {
    auto refuse = [&](const std::string& why) {
        problems.Error(file, "", "not a glTF 2.0 model: " + why);
        return false;
    };
    // Twelve bytes of file header and eight of the first chunk's header. Past this test, the
    // length at 8 and the JSON size at 12 can be read.
    if (bytes.size() < 20) return refuse("a .glb starts with a 20-byte header");
    const uint64_t length = Word(bytes, 8);
    // The file may be longer than the header says. From here on the chunks are held to the stated
    // length, the smaller of the two.
    if (length > bytes.size())
        return refuse("the header says " + std::to_string(length) + " bytes; the file has " +
                      std::to_string(bytes.size()));
    // Summed in 64 bits so that a chunk size near 2^32 cannot wrap to a small number. A JSON chunk
    // of 100 bytes ends at 120; a file of that length has no BIN chunk, while one with 36 bytes of
    // BIN data needs 120 + 8 + 36 = 164.
    const uint64_t json_end = 20 + uint64_t(Word(bytes, 12));
    if (json_end > length) return refuse("the JSON chunk reaches past the end of the file");
    if (json_end == length) return true;
    if (json_end + 8 > length) return refuse("the BIN chunk's header is cut short");
    if (json_end + 8 + uint64_t(Word(bytes, json_end)) > length)
        return refuse("the BIN chunk reaches past the end of the file");
    return true;
}

}  // namespace

std::shared_ptr<Mesh> ParseGltf(std::span<const uint8_t> bytes, const std::string& file,
                                const GltfFiles& files, Problems& problems) {
    if (bytes.size() > kMaxGltfFileBytes) {
        problems.Error(file, "",
                       "the file is " + std::to_string(bytes.size()) +
                           " bytes; a glTF file is at most " + std::to_string(kMaxGltfFileBytes) +
                           " bytes");
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    // The callbacks take a plain void pointer, so they get a modifiable copy. It lives until this
    // function returns, which covers the whole load.
    GltfFiles user = files;
    loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &user});
    loader.SetImageLoader(&IgnoreImage, nullptr);
    tinygltf::Model model;
    std::string error;
    std::string warning;
    // The size is tested first so that an input of fewer than four bytes is not read past its end.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    if (binary && !CheckGlbChunks(bytes, file, problems)) return nullptr;
    const std::string base = files.base_dir.string();
    bool loaded = false;
    try {
        // The size limit above is 16 MiB, so the cast to unsigned int loses nothing.
        loaded = binary ? loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                                      static_cast<unsigned int>(bytes.size()), base)
                        : loader.LoadASCIIFromString(&model, &error, &warning,
                                                     reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<unsigned int>(bytes.size()), base);
    } catch (const std::exception& thrown) {
        error = thrown.what();
        loaded = false;
    }
    if (!loaded) {
        // The message lines end in a newline, which would otherwise trail in the reported problem.
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        problems.Error(file, "", "not a glTF 2.0 model: " + (error.empty() ? warning : error));
        return nullptr;
    }
    // The mesh holds its own copies of the vertices and indices, so it outlives `model`, which
    // ends here.
    return Reader(model, file, problems).Read();
}

// `path` is what gets opened, while `file` is the name that problems are reported under.
std::shared_ptr<Mesh> LoadGltf(const fs::path& path, const std::string& file, Problems& problems) {
    auto bytes = ReadFileBytes(path, file, kMaxGltfFileBytes, "a glTF file is at most", problems);
    if (!bytes) return nullptr;
    // The model's own folder and those below it: always inside the content folder.
    GltfFiles files;
    files.base_dir = path.parent_path();
    files.content_root = files.base_dir;
    return ParseGltf(*bytes, file, files, problems);
}

}  // namespace engine
