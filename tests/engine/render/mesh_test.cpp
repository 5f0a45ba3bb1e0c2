// The primitive shapes: counts, bounds, normals, winding and closed surfaces.

#include "engine/render/mesh.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "engine/render/mesh_shapes.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

using engine::Mesh;
using engine::Vec3;

// Checks the generated shapes by their geometry, not by comparing vertex lists. Corner() looks up
// a triangle's points, and the helpers built on it measure enclosed volume, look for gaps or
// flipped triangles, and compare normals with the winding. The table test runs these over the
// shapes, leaving out volume and edge pairing for the flat ones. The later tests cover segment
// limits, odd dimensions, moved bounds, recalculated normals and the texts of Problem().
constexpr float kPi = std::numbers::pi_v<float>;

// Triangle t owns the three indices from 3t on. Nothing is range checked, so the mesh must have
// valid indices.
Vec3 Corner(const Mesh& mesh, std::size_t triangle, int corner) {
    return mesh.positions[mesh.indices[triangle * 3 + static_cast<std::size_t>(corner)]];
}

// Volume enclosed, positive when every triangle faces outwards.
float SignedVolume(const Mesh& mesh) {
    // Each triangle forms a tetrahedron with the origin, and a · (b × c) is six times its signed
    // volume. Over a closed surface the parts outside the solid cancel, wherever the origin lies;
    // for an open one the sum means nothing. It is kept in double to limit rounding over many
    // triangles.
    double volume = 0.0;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t)
        volume += glm::dot(Corner(mesh, t, 0), glm::cross(Corner(mesh, t, 1), Corner(mesh, t, 2)));
    return static_cast<float>(volume / 6.0);
}

// Directed edges, by welded position, that have no edge running the other way
// (a closed surface with consistent winding has none) or that repeat.
int UnpairedEdges(const Mesh& mesh) {
    using Key = std::tuple<long, long, long>;
    // Corners at one place are often separate vertices with different normals, 24 for a box's 8
    // corners. Rounding to steps of 0.0001 makes them one key, so edges pair up across faces.
    auto weld = [](Vec3 p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t)
        for (int i = 0; i < 3; ++i)
            ++edges[{weld(Corner(mesh, t, i)), weld(Corner(mesh, t, (i + 1) % 3))}];
    int unpaired = 0;
    // Neighbours that agree in winding run along their common edge in opposite directions, once
    // each. A flipped triangle repeats its neighbour's direction and gives a count of 2, while a
    // hole leaves an edge without a twin.
    for (const auto& [edge, count] : edges) {
        auto twin = edges.find({edge.second, edge.first});
        // An edge whose ends weld together would be its own twin, so it has to be caught
        // separately.
        if (count != 1 || edge.first == edge.second || twin == edges.end() || twin->second != 1)
            ++unpaired;
    }
    return unpaired;
}

// Every normal unit length and on the side its triangles face.
void ExpectNormalsAgreeWithWinding(const Mesh& mesh) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next check.
    for (Vec3 normal : mesh.normals)
        ASSERT_NEAR(glm::length(normal), 1.0f, 1e-5f);
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        Vec3 a = Corner(mesh, t, 0);
        // The cross product is twice the triangle's area in length. A zero length has no
        // direction, so it is ruled out before the normals are compared.
        Vec3 face = glm::cross(Corner(mesh, t, 1) - a, Corner(mesh, t, 2) - a);
        ASSERT_GT(glm::length(face), 0.0f) << "triangle " << t << " has no area";
        // Smooth shapes have normals that lean away from the flat face, so only the side is
        // checked, not equality.
        for (int i = 0; i < 3; ++i)
            ASSERT_GT(glm::dot(mesh.normals[mesh.indices[t * 3 + i]], face), 0.0f)
                << "triangle " << t << " faces away from its normals";
    }
}

TEST(MeshShapes, EachShapeHasItsCountsBoundsNormalsAndVolume) {
    // The ratio is about 0.9886. A cylinder of 24 flat sides holds that share of the true volume,
    // about 6.212 instead of 6.283, which is why its tolerance can be far tighter than the
    // sphere's 3 per cent.
    const float polygon = 24.0f / (2 * kPi) * std::sin(2 * kPi / 24);  // 24-gon over circle
    // The round shapes are made with the default of 24 segments. A sphere has a fan of 24
    // triangles at each pole and two triangles per segment in the ten bands between: 528 in all.
    // The capsule of height 0.4 is lower than its two caps of 0.5, so it is expected to become a
    // plain sphere of radius 0.5, without the doubled ring.
    const struct {
        const char* name;
        Mesh mesh;
        std::size_t vertices, triangles;
        Vec3 max;  // the bounds are centred: min is -max
        bool closed;
        float volume, volume_tolerance;
    } cases[] = {
        {"box", engine::MakeBox({1, 2, 3}), 24, 12, {0.5f, 1, 1.5f}, true, 6.0f, 1e-5f},
        // 12 bands from pole to pole: 11 rings of 24 and the two poles.
        {"sphere",
         engine::MakeSphere(2),
         2 + 11 * 24,
         2 * 24 + 10 * 48,
         {2, 2, 2},
         true,
         4.0f / 3 * kPi * 8,
         0.03f},
        // The same rings, the equator's twice, joined by the straight band.
        {"capsule",
         engine::MakeCapsule(0.5f, 3),
         2 + 12 * 24,
         2 * 24 + 11 * 48,
         {0.5f, 1.5f, 0.5f},
         true,
         kPi * 0.25f * 2 + 4.0f / 3 * kPi * 0.125f,
         0.03f},
        {"capsule shorter than its caps",
         engine::MakeCapsule(0.5f, 0.4f),
         2 + 11 * 24,
         2 * 24 + 10 * 48,
         {0.5f, 0.5f, 0.5f},
         true,
         4.0f / 3 * kPi * 0.125f,
         0.03f},
        // Side rings, then each cap's centre and ring with their own normals.
        {"cylinder",
         engine::MakeCylinder(1, 2),
         2 * 24 + 2 * 25,
         2 * 24 + 2 * 24,
         {1, 1, 1},
         true,
         polygon * kPi * 2,
         1e-4f},
        {"plane", engine::MakePlane({4, 6}), 4, 2, {2, 0, 3}, false, 0, 0},
        {"quad", engine::MakeQuad({2, 1}), 4, 2, {1, 0.5f, 0}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& mesh = c.mesh;
        EXPECT_EQ(mesh.Problem(), "");
        EXPECT_EQ(mesh.VertexCount(), c.vertices);
        EXPECT_EQ(mesh.TriangleCount(), c.triangles);
        EXPECT_TRUE(mesh.colors.empty());
        ExpectNear(mesh.GetBounds().max, c.max, 1e-5f);
        ExpectNear(mesh.GetBounds().min, -c.max, 1e-5f);
        ExpectNormalsAgreeWithWinding(mesh);
        // A plane or quad has rim edges with no twin and encloses nothing, so the checks below do
        // not apply to it.
        if (!c.closed) continue;
        EXPECT_EQ(UnpairedEdges(mesh), 0);
        // The tolerance is a share of the volume: for the sphere of radius 2, 3 per cent of about
        // 33.5.
        EXPECT_NEAR(SignedVolume(mesh), c.volume, c.volume * c.volume_tolerance);
    }
}

TEST(MeshShapes, FlatShapesFaceUpOrTowardsTheCamera) {
    // Looping over a member of the temporary keeps the whole mesh alive until the loop ends; a
    // function returning a reference into it would not promise that.
    for (Vec3 normal : engine::MakePlane({1, 1}).normals)
        ExpectNear(normal, engine::kUp);
    for (Vec3 normal : engine::MakeQuad({1, 1}).normals)
        ExpectNear(normal, -engine::kForward);
}

TEST(MeshShapes, RoundShapesApproachTheTrueVolumeAsSegmentsGrow) {
    const float sphere = 4.0f / 3 * kPi;
    float coarse = SignedVolume(engine::MakeSphere(1, 8));
    float fine = SignedVolume(engine::MakeSphere(1, 128));
    EXPECT_LT(coarse, fine);
    EXPECT_LT(fine, sphere);  // every vertex is on the sphere, so the solid is inside it
    EXPECT_NEAR(fine, sphere, sphere * 2e-3f);
    // Every vertex of a sphere sits at its radius, with its normal pointing out.
    Mesh mesh = engine::MakeSphere(3, 17);
    // Seventeen is odd on purpose for this check: it gives 8 bands, and the rings must still sit
    // exactly on the radius. With the centre at the origin, position divided by radius is the
    // normal.
    for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
        EXPECT_NEAR(glm::length(mesh.positions[i]), 3.0f, 1e-5f);
        ExpectNear(mesh.normals[i], mesh.positions[i] / 3.0f, 1e-5f);
    }
}

TEST(MeshShapes, SegmentCountsAreKeptInRange) {
    const struct {
        int asked, used;
    } cases[] = {{-5, 3}, {0, 3}, {3, 3}, {7, 7}, {256, 256}, {100000, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // There are half as many bands as segments, rounded down, but at least two, or no ring
        // would be left between the poles. Three segments give 2 bands and 5 vertices; 256 give
        // 128 bands and 32514.
        int bands = std::max(2, c.used / 2);
        EXPECT_EQ(engine::MakeSphere(1, c.asked).VertexCount(),
                  static_cast<std::size_t>(2 + (bands - 1) * c.used));
        // Two side rings, two cap rings and two cap centres: 14 vertices for three segments.
        EXPECT_EQ(engine::MakeCylinder(1, 1, c.asked).VertexCount(),
                  static_cast<std::size_t>(4 * c.used + 2));
        // Even at three segments, and after clamping, the surface must stay closed.
        EXPECT_EQ(UnpairedEdges(engine::MakeCapsule(1, 3, c.asked)), 0);
    }
}

TEST(MeshShapes, SignsOfDimensionsAreIgnoredAndFlatBoxesKeepTheirNormals) {
    ExpectNear(engine::MakeBox({-1, 2, -3}).GetBounds().max, {0.5f, 1, 1.5f});
    ExpectNear(engine::MakeSphere(-2).GetBounds().max, {2, 2, 2}, 1e-5f);
    // A positive volume shows that negative dimensions do not turn the faces inside out.
    EXPECT_GT(SignedVolume(engine::MakeCylinder(-1, -2)), 0.0f);
    Mesh flat = engine::MakeBox({2, 0, 2});
    EXPECT_EQ(flat.GetBounds().Size().y, 0.0f);
    // With no height the four side faces have no area, so normals worked out from their triangles
    // would have no length.
    for (Vec3 normal : flat.normals)
        EXPECT_NEAR(glm::length(normal), 1.0f, 1e-6f);
}

TEST(MeshBounds, MovedBoundsEncloseTheMovedCorners) {
    engine::Bounds box{{-1, -1, -1}, {1, 1, 1}};
    // Read from right to left: the box turns about its own centre first and is then moved to x =
    // 10.
    engine::Mat4 turn = glm::translate(engine::Mat4(1.0f), Vec3(10, 0, 0)) *
                        glm::mat4_cast(engine::AngleAxis(45, engine::kUp));
    engine::Bounds moved = box.Transformed(turn);
    // After a turn of 45 degrees, the corner at (1, 1) in x and z lies on an axis, √2 from the
    // centre.
    const float reach = std::sqrt(2.0f);
    ExpectNear(moved.min, {10 - reach, -1, -reach});
    ExpectNear(moved.max, {10 + reach, 1, reach});
    ExpectNear(moved.Center(), {10, 0, 0});
    EXPECT_TRUE(moved.Contains({10 + reach, 1, 0}));
    EXPECT_FALSE(moved.Contains({10, 1.01f, 0}));
    // A mesh without vertices has bounds of zero size, not inverted or infinite ones.
    EXPECT_EQ(Mesh{}.GetBounds().Size(), Vec3(0));
}

TEST(MeshNormals, RecalculatedNormalsFollowTheWinding) {
    Mesh box = engine::MakeBox({1, 2, 3});
    // Copied first, because the recalculation overwrites the normals in place. A box has separate
    // vertices for each face, so nothing is blended and the built normals must come back.
    const std::vector<Vec3> built = box.normals;
    engine::RecalculateNormals(box);
    for (std::size_t i = 0; i < built.size(); ++i)
        ExpectNear(box.normals[i], built[i], 1e-6f);

    // An edge shared by two faces at right angles, the larger one weighing twice.
    Mesh shared;
    shared.positions = {{0, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0, 0, 2}, {5, 5, 5}};
    // The cross products are (0, 0, -2) and (-4, 0, 0), so larger faces weigh more. Vertices 0 and
    // 1 belong to both faces and get the sum, which points along (-2, 0, -1). Index 9 is past the
    // five positions, so that triangle must add nothing to vertices 0 and 2.
    shared.indices = {0, 1, 2,   // faces -z, area 1
                      0, 3, 1,   // faces -x, area 2
                      0, 2, 9};  // a bad index: left to Problem() to report
    engine::RecalculateNormals(shared);
    ExpectNear(shared.normals[0], glm::normalize(Vec3(-2, 0, -1)));
    ExpectNear(shared.normals[1], glm::normalize(Vec3(-2, 0, -1)));
    ExpectNear(shared.normals[2], {0, 0, -1});
    ExpectNear(shared.normals[3], {-1, 0, 0});
    ExpectNear(shared.normals[4], engine::kUp);  // used by no triangle
}

TEST(MeshProblems, MismatchedArraysAreNamed) {
    // This quad has 4 normals and 6 indices, so dropping one index leaves 5, and 4 is the first
    // index out of range.
    Mesh good = engine::MakeQuad({1, 1});
    const struct {
        const char* name;
        void (*spoil)(Mesh&);
        const char* expected;
    } cases[] = {
        {"a normal missing", [](Mesh& m) { m.normals.pop_back(); }, "3 normals for 4 positions"},
        {"colours for some", [](Mesh& m) { m.colors.resize(2); }, "2 colours for 4 positions"},
        {"half a triangle", [](Mesh& m) { m.indices.pop_back(); },
         "5 indices do not make whole triangles"},
        {"an index too far", [](Mesh& m) { m.indices[4] = 4; },
         "index 4 is past the last of 4 vertices"},
    };
    EXPECT_EQ(good.Problem(), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a fresh copy, so exactly one fault is there to be named.
        Mesh spoilt = good;
        c.spoil(spoilt);
        EXPECT_EQ(spoilt.Problem(), c.expected);
    }
}

}  // namespace
}  // namespace render_test
