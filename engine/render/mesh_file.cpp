/*
 * Turns the JSON record of a mesh into the arrays of a Mesh, reporting problems against the path
 * of the item that has them. Positions are read first, because indices, colours and normals are
 * all checked against their count. Failures gather in a flag so that later parts can still be read
 * and reported. The mesh is filled in place, so after a false result it may hold partial data.
 */
#include "engine/render/mesh_file.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/field_codec.hpp"

namespace engine {
namespace {

// "format" and "type" are listed so that they count as known keys, though ReadMesh takes nothing
// from them.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys{"format",  "type",    "positions",
                                               "indices", "normals", "colors"};
    return keys;
}

// A list of at most `max_items` values of one codec type; every bad item is reported.
template <class T>
bool ReadList(const Json& list, std::vector<T>& out, const ReadContext& context,
              const std::string& what, std::size_t max_items = kMaxMeshVertices) {
    if (!list.is_array()) {
        context.Error("expected a list of " + what + ", found " + Describe(list));
        return false;
    }
    // Checked before the assign below, so an oversized list is refused before memory is set aside
    // for it.
    if (!WithinCount(list.size(), max_items, "a mesh", what, context)) return false;
    bool ok = true;
    out.assign(list.size(), T{});
    for (std::size_t i = 0; i < list.size(); ++i)
        ok = FieldCodec<T>::Read(list[i], out[i], context.At(i)) && ok;
    return ok;
}

// Indices are read as signed numbers so that a negative one is reported with the value the file
// has, not wrapped to a huge unsigned one.
bool ReadIndices(const Json& list, std::size_t vertex_count, std::vector<uint32_t>& out,
                 const ReadContext& context) {
    std::vector<int32_t> read;
    if (!ReadList(list, read, context, "vertex indices", 3 * kMaxMeshTriangles)) return false;
    bool ok = true;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (read[i] < 0 || static_cast<std::size_t>(read[i]) >= vertex_count) {
            context.At(i).Error("index " + std::to_string(read[i]) +
                                " is not a vertex: there are " + std::to_string(vertex_count) +
                                " positions, numbered from 0");
            ok = false;
        }
        out.push_back(static_cast<uint32_t>(std::max(read[i], 0)));
    }
    // With 7 indices, extra is 1: the message says to remove 1 or add 2.
    if (std::size_t extra = read.size() % 3; extra != 0) {
        context.Error(std::to_string(read.size()) +
                      " indices do not make whole triangles (three each): remove " +
                      std::to_string(extra) + " or add " + std::to_string(3 - extra));
        ok = false;
    }
    return ok;
}

bool CheckCount(std::size_t count, std::size_t vertex_count, const ReadContext& context,
                const std::string& what) {
    if (count == vertex_count) return true;
    context.Error("expected one " + what + " per position (" + std::to_string(vertex_count) +
                  "), found " + std::to_string(count));
    return false;
}

// Scales each normal to unit length, so a file may give [0, 0, -2] and get [0, 0, -1]. A list that
// fails to read returns early, which keeps the zero placeholders of its bad items from being
// reported again as normals without direction.
bool ReadNormals(const Json& list, Mesh& mesh, const ReadContext& context) {
    if (!ReadList(list, mesh.normals, context, "normals [x, y, z]")) return false;
    bool ok = CheckCount(mesh.normals.size(), mesh.positions.size(), context, "normal");
    for (std::size_t i = 0; i < mesh.normals.size(); ++i) {
        float length = glm::length(mesh.normals[i]);
        if (length > 0.0f) {
            mesh.normals[i] /= length;
            continue;
        }
        context.At(i).Error("a normal needs a direction, found [0, 0, 0]");
        ok = false;
    }
    return ok;
}

bool ReadRequired(const Json& root, const char* key, const char* what, const ReadContext& context) {
    if (root.contains(key)) return true;
    context.Error(std::string("missing \"") + key + "\": " + what);
    return false;
}

}  // namespace

bool ReadMesh(Mesh& mesh, const Json& root, const ReadContext& context) {
    bool ok = CheckKnownKeys(root, Keys(), "a Mesh", context);
    if (!ReadRequired(root, "positions", "a list of [x, y, z]", context) ||
        !ReadRequired(root, "indices", "a list of vertex numbers, three per triangle", context))
        return false;
    if (!ReadList(root["positions"], mesh.positions, context.At("positions"),
                  "positions [x, y, z]"))
        return false;
    // The call stands before `ok` so that short-circuiting cannot skip it after an earlier
    // failure.
    ok = ReadIndices(root["indices"], mesh.positions.size(), mesh.indices, context.At("indices")) &&
         ok;
    if (root.contains("colors")) {
        const ReadContext colors = context.At("colors");
        ok = ReadList(root["colors"], mesh.colors, colors, "colours") &&
             CheckCount(mesh.colors.size(), mesh.positions.size(), colors, "colour") && ok;
    }
    if (!root.contains("normals")) {
        // Normals are computed only from a record without errors, so every index used here has its
        // vertex.
        if (ok) RecalculateNormals(mesh);
        return ok;
    }
    return ReadNormals(root["normals"], mesh, context.At("normals")) && ok;
}

}  // namespace engine
