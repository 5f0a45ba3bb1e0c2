// glTF 2.0 mesh files: what a model becomes (axes, winding, node placement,
// material colours), the shipped street lamp, and each malformed or hostile
// file refused with a problem that names the file and the place.

#include "engine/render/gltf_file.hpp"

#include <cstring>

#include "engine/render/mesh_renderer.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

using engine::Vec3;
using testing::ElementsAre;
using testing::HasSubstr;

// A triangle (0,0,0), (1,0,0), (0,1,0) and its indices 0, 1, 2 as glTF buffer bytes.
std::string TriangleBytes() {
    // The positions take 9 * 4 = 36 bytes and the indices 3 * 2 = 6. The fourth index is padding
    // that no accessor reads; it brings the buffer to 44 bytes, a multiple of 4, and that is the
    // byteLength the JSON states.
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t indices[] = {0, 1, 2, 0};
    std::string bytes(sizeof positions + sizeof indices, '\0');
    std::memcpy(bytes.data(), positions, sizeof positions);
    std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
    return bytes;
}

// A glTF document over the triangle's buffer (`uri`); `primitive` and `node` are
// JSON objects' insides, `accessors` the accessor list.
std::string Gltf(const std::string& primitive = R"("attributes": {"POSITION": 0}, "indices": 1)",
                 const std::string& node = R"("mesh": 0)",
                 const std::string& accessors =
                     R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                         {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])",
                 const std::string& uri = "tri.bin", const std::string& extra = "") {
    // The material is always in the file but colours nothing until a primitive names it with
    // "material": 0. The two bufferViews match the layout of TriangleBytes(): positions at 0,
    // indices at 36.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{)" +
           node + R"(}], "meshes": [{"primitives": [{)" + primitive + R"(}]}],
      "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.214, 1, 0, 0.5]}}],
      "accessors": )" +
           accessors + R"(,
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "buffers": [{"byteLength": 44, "uri": ")" +
           uri + "\"}]" + extra + "}";
}

// Holds the triangle's buffer in meshes/, because a model's uri is relative to the model's own
// folder: a test that uses the default "tri.bin" must write its model there too.
class GltfTest : public RenderTest {
  protected:
    GltfTest() { Write("meshes/tri.bin", TriangleBytes()); }

    // Writes the text into the content folder and loads it by the same path, as a game asset would
    // be. Problems are added to the caller's list, so one list can gather those of several loads.
    std::shared_ptr<const engine::Mesh> Load(const std::string& file, const std::string& text,
                                             engine::Problems& problems) {
        Write(file, text);
        return content_->LoadAsset<engine::Mesh>(file, problems);
    }
};

// Three loads of one triangle, each adding one thing to check: the change of axes alone, then a
// node's placement with a material, then a node that mirrors.
TEST_F(GltfTest, ATriangleIsMirroredIntoOurAxesPlacedByItsNodesAndColouredByItsMaterial) {
    engine::Problems problems;
    // glTF's front faces wind counter-clockwise about +z (towards a viewer at +z).
    auto plain = Load("meshes/plain.gltf", Gltf(), problems);
    ASSERT_NE(plain, nullptr) << testing::PrintToString(problems.Formatted());
    ASSERT_EQ(plain->VertexCount(), 3u);
    // Negating z turns a triangle inside out, so two indices are swapped to keep its front. The
    // triangle lies in z = 0, so its positions cannot show the mirroring; the indices and normals
    // do.
    EXPECT_EQ(plain->indices, (std::vector<uint32_t>{0, 2, 1}));
    // Mirrored, the face's front looks along -z, towards our camera; the mesh's
    // own winding agrees (its smooth normals come from it).
    for (Vec3 normal : plain->normals)
        ExpectNear(normal, {0, 0, -1});
    EXPECT_TRUE(plain->colors.empty());  // no material, no COLOR_0

    auto placed = Load("meshes/placed.gltf",
                       Gltf(R"("attributes": {"POSITION": 0}, "indices": 1, "material": 0)",
                            R"("translation": [1, 2, 3], "scale": [2, 2, 2], "mesh": 0)"),
                       problems);
    ASSERT_NE(placed, nullptr) << testing::PrintToString(problems.Formatted());
    // Scale comes first, then translation, then the mirroring of z. Vertex 1 goes from (1, 0, 0)
    // to (2, 0, 0), to (3, 2, 3), to (3, 2, -3).
    ExpectNear(placed->positions[0], {1, 2, -3});
    ExpectNear(placed->positions[1], {3, 2, -3});
    ExpectNear(placed->positions[2], {1, 4, -3});
    // Linear 0.214 shows as about 0.5; alpha stays linear.
    ASSERT_EQ(placed->colors.size(), 3u);
    // A 2.2 gamma gives 0.214^(1/2.2) = 0.496 and the exact sRGB curve about 0.500; the tolerance
    // admits both. Green is 1 on either curve, while an alpha converted by mistake would be about
    // 0.73 instead of 0.5.
    EXPECT_NEAR(placed->colors[0].r, 0.496f, 0.01f);
    EXPECT_NEAR(placed->colors[0].g, 1.0f, 1e-5f);
    EXPECT_NEAR(placed->colors[0].a, 0.5f, 1e-5f);

    // A mirroring node flips the winding once more.
    auto mirrored = Load(
        "meshes/mirrored.gltf",
        Gltf(R"("attributes": {"POSITION": 0}, "indices": 1)", R"("scale": [-1, 1, 1], "mesh": 0)"),
        problems);
    ASSERT_NE(mirrored, nullptr);
    // Two flips cancel out: the node's negative scale and the change of axes leave the file's
    // order 0, 1, 2.
    EXPECT_EQ(mirrored->indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(problems.Empty());
}

TEST_F(GltfTest, TheShippedStreetLampStandsOnItsOriginWithItsArmAlongMinusZ) {
    // A second library over the shipped content, since content_ reads the folder that the tests
    // write to.
    engine::ContentLibrary shipped(World(), RAILSTRIKE_CONTENT, registry_);
    engine::Problems problems;
    auto lamp = shipped.LoadAsset<engine::Mesh>("meshes/street_lamp.glb", problems);
    ASSERT_NE(lamp, nullptr) << testing::PrintToString(problems.Formatted());
    EXPECT_TRUE(lamp->Problem().empty());
    EXPECT_EQ(lamp->colors.size(), lamp->positions.size());
    engine::Bounds box = lamp->GetBounds();
    EXPECT_NEAR(box.min.y, 0.0f, 1e-4f);
    EXPECT_NEAR(box.max.y, 3.5f, 1e-3f);
    // The lamp reaches much further to one side than to the other, which shows the direction of z:
    // without the mirroring, both this check and the upper bound on max.z would fail.
    EXPECT_LT(box.min.z, -0.9f);  // the arm and head, +z in the file
    EXPECT_GT(box.max.z, 0.15f);
    EXPECT_LT(box.max.z, 0.25f);
}

TEST_F(GltfTest, EachBadFileIsRefusedWithItsPlace) {
    // The view holds only 36 bytes, so this count also reads past its end. The message expected
    // below is the one about the limit, so the limit has to be checked first.
    const std::string big_count =
        R"([{"bufferView": 0, "componentType": 5126, "count": 400000, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])";
    // Four VEC3 floats need 48 bytes, and the view has 36.
    const std::string past_view =
        R"([{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])";
    // Only two vertices are declared, so the third index, whose value is 2, points past them. The
    // buffer itself is long enough, which leaves the index as the only fault.
    const std::string bad_index =
        R"([{"bufferView": 0, "componentType": 5126, "count": 2, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])";
    const std::string sparse =
        R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
             "sparse": {"count": 1, "indices": {"bufferView": 1, "componentType": 5123},
                        "values": {"bufferView": 0}}},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])";
    const std::string plain = R"("attributes": {"POSITION": 0}, "indices": 1)";
    // 21,846 copies of the triangle: one vertex past the limit.
    std::string many_nodes = Gltf();
    std::string node_list = R"("nodes": [{"mesh": 0})";
    std::string scene_list = "0";
    // Node 0 is already in both lists, so the loop adds 21,845 more. Each node places 3 vertices:
    // 21,846 * 3 = 65,538 is over the limit of 65,536, while one node fewer would give 65,535 and
    // fit.
    for (int n = 1; n < 21846; ++n) {
        node_list += R"(, {"mesh": 0})";
        scene_list += ", " + std::to_string(n);
    }
    // The text to replace must match what Gltf() writes, character for character. If it is not
    // found, find() returns npos and replace() throws, so a change to the template cannot quietly
    // leave the model small.
    auto swap = [&many_nodes](const std::string& from, const std::string& to) {
        many_nodes.replace(many_nodes.find(from), from.size(), to);
    };
    swap(R"("nodes": [{"mesh": 0}])", node_list + "]");
    swap(R"("scenes": [{"nodes": [0]}])", R"("scenes": [{"nodes": [)" + scene_list + "]}]");
    // A file beside the content folder that exists: only the rule keeps it out.
    const std::string outside = root_.filename().string() + "-outside.bin";
    // Holds the triangle's real bytes, so a loader that followed the path would succeed. From
    // meshes/, "../../" climbs out of the content folder to its parent.
    testing_support::WriteFile(root_.parent_path(), outside, TriangleBytes());
    const std::string node = R"("mesh": 0)";
    const std::string accessors =
        R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])";
    // Most cases spoil one thing in a model that is otherwise good, so that the problem reported
    // can only be about that thing.
    const struct {
        const char* name;
        std::string text;
        std::string expected;  // after the file's name
    } cases[] = {
        {"not glTF at all", "glTF\x02\0\0\0garbage", ": not a glTF 2.0 model: "},
        {"no positions", Gltf(R"("attributes": {}, "indices": 1)"),
         ": /meshes/0/primitives/0/attributes: missing \"POSITION\""},
        {"lines", Gltf(plain + R"(, "mode": 1)"),
         ": /meshes/0/primitives/0/mode: mode 1 is not triangles (4)"},
        {"positions past their view", Gltf(plain, node, past_view),
         ": /accessors/0: the accessor reads past the end of its bufferView (36 bytes)"},
        {"a count past any mesh", Gltf(plain, node, big_count),
         ": /accessors/0: count 400000 is past the limit of 393216"},
        {"more vertices than a mesh may have, by placing one mesh many times", many_nodes,
         ": /meshes/0/primitives/0: the model has more than 65536 vertices, a mesh's limit"},
        {"an index past the vertices", Gltf(plain, node, bad_index),
         ": /meshes/0/primitives/0/indices: index 2 at 2 is not a vertex: there are 2"},
        {"a sparse accessor", Gltf(plain, node, sparse),
         ": /accessors/0: sparse accessors are not supported"},
        {"a node that is its own child", Gltf(plain, R"("mesh": 0, "children": [0])"),
         ": /nodes/0: the node is placed twice (or in a cycle)"},
        {"positions as integers",
         Gltf(plain, node,
              R"([{"bufferView": 0, "componentType": 5125, "count": 3, "type": "VEC3"},
                  {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}])"),
         ": /accessors/0: the accessor's componentType 5125 does not suit "
         "/meshes/0/primitives/0/attributes/POSITION"},
        {"a buffer outside the content folder", Gltf(plain, node, accessors, "../../" + outside),
         ": not a glTF 2.0 model: "},
        {"a buffer by an absolute path", Gltf(plain, node, accessors, "/etc/hostname"),
         ": not a glTF 2.0 model: "},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "meshes/bad" + std::to_string(index++) + ".gltf";
        // A fresh list for each case, so the count below is of this file's problems alone: a
        // refusal gives exactly one, not a trail of consequences.
        engine::Problems problems;
        EXPECT_EQ(Load(file, c.text, problems), nullptr);
        ASSERT_EQ(problems.Formatted().size(), 1u) << testing::PrintToString(problems.Formatted());
        // Only the start of the message is compared. Cases that expect just "not a glTF 2.0 model:
        // " leave the reason after it open.
        EXPECT_THAT(problems.Formatted()[0], testing::StartsWith(Shown(file) + c.expected));
    }
    std::filesystem::remove(root_.parent_path() / outside);
}

// Found by fuzzing: normals whose squares vanish in float, or overflow it, are
// still made unit (a normal of no direction points up).
TEST_F(GltfTest, NormalsTooSmallOrLargeForFloatSquaresBecomeUnit) {
    // The squares of the first normal are near 1e-40, below the smallest normal float of about
    // 1.2e-38; those of the third are 9e76, far over the largest of about 3.4e38. Every z is 0, so
    // mirroring the axes does not alter the expected directions.
    const float normals[] = {1e-20f, 2e-20f, 0, 0, 0, 0, 3e38f, 3e38f, 0};
    std::string bytes = TriangleBytes();
    bytes.append(reinterpret_cast<const char*>(normals), sizeof normals);
    Write("meshes/normals.bin", bytes);
    // The normals start at 44, after the indices and their padding, and end at 44 + 36 = 80. The
    // file has no scenes or nodes, and its mesh must load all the same.
    const std::string text = R"({"asset": {"version": "2.0"},
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 2}, "indices": 1}]}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
                    {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC3"}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 6},
                      {"buffer": 0, "byteOffset": 44, "byteLength": 36}],
      "buffers": [{"byteLength": 80, "uri": "normals.bin"}]})";
    engine::Problems problems;
    auto mesh = Load("meshes/normals.gltf", text, problems);
    ASSERT_NE(mesh, nullptr) << testing::PrintToString(problems.Formatted());
    ExpectNear(mesh->normals[0], glm::normalize(Vec3(1, 2, 0)));
    ExpectNear(mesh->normals[1], {0, 1, 0});
    ExpectNear(mesh->normals[2], glm::normalize(Vec3(1, 1, 0)));
}

TEST_F(GltfTest, AGlbCarriesItsBufferInside) {
    // The buffer has no uri, which in a GLB means that its bytes are in the BIN chunk.
    const std::string json = R"({"asset": {"version": "2.0"},
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "buffers": [{"byteLength": 44}]})";
    // GLB chunks must be multiples of 4 bytes long, and JSON is padded with spaces. The outer % 4
    // turns a padding of 4 into 0 when the length already fits. The binary part is 44 bytes and
    // needs none.
    std::string text = json + std::string((4 - json.size() % 4) % 4, ' ');
    const std::string bin = TriangleBytes();
    auto word = [](uint32_t value) {
        return std::string(reinterpret_cast<const char*>(&value), 4);
    };
    // A 12-byte header (magic, version, total length), then two chunks, each with 8 bytes of
    // length and type before its data. "BIN\0" is given its length explicitly, or the string would
    // stop before the zero byte that belongs to the type.
    std::string glb = "glTF" + word(2) + word(uint32_t(12 + 8 + text.size() + 8 + bin.size())) +
                      word(uint32_t(text.size())) + "JSON" + text + word(uint32_t(bin.size())) +
                      std::string("BIN\0", 4) + bin;
    engine::Problems problems;
    auto mesh = Load("meshes/tri.glb", glb, problems);
    ASSERT_NE(mesh, nullptr) << testing::PrintToString(problems.Formatted());
    EXPECT_EQ(mesh->TriangleCount(), 1u);
    // Cut short, it is refused, not read past its end.
    engine::Problems cut;
    // The header and the BIN chunk still claim their full lengths, but only 34 of the chunk's 44
    // bytes are left.
    EXPECT_EQ(Load("meshes/cut.glb", glb.substr(0, glb.size() - 10), cut), nullptr);
    EXPECT_THAT(cut.Formatted(), ElementsAre(HasSubstr("not a glTF 2.0 model")));
    // Found by fuzzing: a BIN chunk that claims up to 8 bytes more than the file
    // holds (tinygltf would read them).
    std::string long_chunk = glb;
    // The offset of the BIN chunk's length word: past the file header, the JSON chunk's header and
    // the padded JSON.
    const std::size_t bin_header = 12 + 8 + text.size();
    // Claims 48 bytes where 44 follow. The total length in the file header stays right, so
    // comparing that with the file's size would not reveal the fault; the chunk's own length has
    // to be checked.
    long_chunk.replace(bin_header, 4, word(uint32_t(bin.size() + 4)));
    engine::Problems past;
    EXPECT_EQ(Load("meshes/past.glb", long_chunk, past), nullptr);
    EXPECT_THAT(
        past.Formatted(),
        ElementsAre(Shown("meshes/past.glb") +
                    ": not a glTF 2.0 model: the BIN chunk reaches past the end of the file"));
}

}  // namespace
}  // namespace render_test
