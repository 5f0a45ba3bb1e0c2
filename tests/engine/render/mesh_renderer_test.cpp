// Mesh renderers: the mesh their fields describe, replaced meshes, the render
// list their enabled flag puts them on, and mesh files.

#include "engine/render/mesh_renderer.hpp"

#include "engine/render/mesh_file.hpp"
#include "engine/render/mesh_shapes.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/render_list.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

using engine::MeshRenderer;
using engine::MeshShape;
using engine::Vec3;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Drives MeshRenderer through a real world and checks which mesh it hands out, which bounds follow
// from it, when it is on the RenderList, and what scene and mesh files turn into. Tests take a
// component from Renderer(), write its public fields and read back GetMesh() or LocalBounds();
// they call no rebuild in between, so a changed field has to show at the next read. The file tests
// write JSON with Write() and compare the reported problems word for word with line and column, so
// shifting a character inside a JSON literal also shifts the expected position.
class MeshRendererTest : public RenderTest {
  protected:
    // Without an object the renderer goes on a new one named "Model"; a test passes its own when
    // the parent matters.
    MeshRenderer* Renderer(MeshShape shape, engine::Object* object = nullptr) {
        auto* renderer = (object ? object : Make("Model"))->AddComponent<MeshRenderer>();
        renderer->Shape = shape;
        return renderer;
    }
    // The list's order counts too: ElementsAre compares it element by element.
    const std::vector<MeshRenderer*>& Listed() {
        return World().System<engine::RenderList>().MeshRenderers();
    }
};

TEST_F(MeshRendererTest, TheMeshFollowsTheShapeAndItsDimensions) {
    // Each case sets only the fields it needs and leaves the rest at their defaults. The capsule
    // shows that Height covers the caps as well: a height of 3 gives a top at 1.5, with the
    // default radius of 0.5 on the other axes.
    const struct {
        MeshShape shape;
        void (*set)(MeshRenderer&);
        Vec3 max;  // of centred bounds
    } cases[] = {
        {MeshShape::Box,
         [](MeshRenderer& r) {
             // Size is the full extent and the bounds are centred, so 2, 3, 4 gives a maximum of
             // 1, 1.5, 2.
             r.Size = {2, 3, 4};
         },
         {1, 1.5f, 2}},
        {MeshShape::Sphere, [](MeshRenderer& r) { r.Radius = 2; }, {2, 2, 2}},
        {MeshShape::Capsule, [](MeshRenderer& r) { r.Height = 3; }, {0.5f, 1.5f, 0.5f}},
        {MeshShape::Cylinder, [](MeshRenderer& r) { r.Radius = 1, r.Height = 4; }, {1, 2, 1}},
        {MeshShape::Plane,
         [](MeshRenderer& r) {
             // A plane lies in x and z, so the 9 in y must leave no trace in the bounds.
             r.Size = {4, 9, 6};
         },
         {2, 0, 3}},
        {MeshShape::Quad,
         [](MeshRenderer& r) {
             // A quad stands in x and y; the 7 in z must be ignored.
             r.Size = {2, 1, 7};
         },
         {1, 0.5f, 0}},
        {MeshShape::Custom, [](MeshRenderer&) {}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        MeshRenderer* renderer = Renderer(c.shape);
        c.set(*renderer);
        // A Custom shape with no mesh file still returns a mesh, an empty one with zero bounds, so
        // the pointer is checked for every shape before it is followed.
        ASSERT_NE(renderer->GetMesh(), nullptr);
        EXPECT_EQ(renderer->GetMesh()->Empty(), c.shape == MeshShape::Custom);
        ExpectNear(renderer->LocalBounds().max, c.max, 1e-5f);
        ExpectNear(renderer->LocalBounds().min, -c.max, 1e-5f);
    }
}

TEST_F(MeshRendererTest, EqualShapesShareOneMeshAndAChangedFieldMakesAnother) {
    MeshRenderer* a = Renderer(MeshShape::Sphere);
    MeshRenderer* b = Renderer(MeshShape::Sphere);
    b->Size = {9, 9, 9};  // a sphere has no use for Size
    b->Height = 7;
    // The pointers are compared, not the contents: both renderers must hold the very same mesh.
    EXPECT_EQ(a->GetMesh(), b->GetMesh());
    // Keeping the old mesh alive stops its address from being used again, so the comparison below
    // cannot mistake a new mesh for the old one.
    auto before = a->GetMesh();
    a->Radius = 3;
    EXPECT_NE(a->GetMesh(), before);
    ExpectNear(a->LocalBounds().max, {3, 3, 3}, 1e-5f);
    a->Segments = 8;
    // Eight segments make four bands, so three rings of 8 and two poles: 26 vertices.
    EXPECT_EQ(a->GetMesh()->VertexCount(), engine::MakeSphere(3, 8).VertexCount());
    // Out-of-range segment counts share the clamped shape.
    a->Segments = 100000;
    // 100000 is clamped to 256, so both renderers now ask for radius 3 with 256 segments. The odd
    // Size and Height still set on b must not keep them apart.
    b->Segments = 256, b->Radius = 3;
    EXPECT_EQ(a->GetMesh(), b->GetMesh());

    // A shape nobody draws any more is let go.
    MeshRenderer* once = Renderer(MeshShape::Box);
    // No other renderer here uses this width, so this one alone keeps the mesh in use.
    once->Size = {1.25f, 1, 1};
    // A weak pointer watches the mesh without keeping it alive; a shared one would make the last
    // check fail.
    std::weak_ptr<const engine::Mesh> held = once->GetMesh();
    once->Size = {1, 1, 1};
    // The read makes the renderer take up the mesh for its new size, so the old one has no user
    // left when it is checked.
    once->GetMesh();
    EXPECT_TRUE(held.expired());
}

TEST_F(MeshRendererTest, ASetMeshIsDrawnUntilItIsTakenBackAndCopiesKeepIt) {
    MeshRenderer* renderer = Renderer(MeshShape::Box);
    auto piece = std::make_shared<const engine::Mesh>(engine::MakeQuad({3, 3}));
    renderer->SetMesh(piece);
    EXPECT_TRUE(renderer->HasReplacedMesh());
    EXPECT_EQ(renderer->GetMesh(), piece);
    renderer->Shape = MeshShape::Sphere;  // fields wait until the mesh is taken back
    EXPECT_EQ(renderer->GetMesh(), piece);

    // The copy must point to the same replaced mesh, although its Shape field says Sphere by now.
    engine::Object* copy = World().Instantiate(renderer->GetObject());
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->GetMesh(), piece);

    // Null hands control back to the fields, including the Shape written while the mesh was
    // replaced: a sphere of the default radius 0.5.
    renderer->SetMesh(nullptr);
    EXPECT_FALSE(renderer->HasReplacedMesh());
    ExpectNear(renderer->LocalBounds().max, {0.5f, 0.5f, 0.5f}, 1e-5f);
}

TEST_F(MeshRendererTest, WorldBoundsFollowTheObject) {
    MeshRenderer* renderer = Renderer(MeshShape::Box);
    renderer->Size = {2, 2, 2};
    engine::Object& object = renderer->GetObject();
    object.transform.SetPosition({0, 5, 0});
    object.transform.SetLocalScale({3, 1, 1});
    // The half extent of 1 is scaled to 3 in x only, then moved up by 5, which puts y between 4
    // and 6.
    ExpectNear(renderer->WorldBounds().min, {-3, 4, -1});
    ExpectNear(renderer->WorldBounds().max, {3, 6, 1});
}

TEST_F(MeshRendererTest, OnlyLiveRenderersAreOnTheRenderList) {
    engine::Object* group = Make("Group");
    // This renderer sits under a group so that switching off the parent alone can take it off the
    // list.
    MeshRenderer* a = Renderer(MeshShape::Box, Make("A", group));
    MeshRenderer* b = Renderer(MeshShape::Box);
    EXPECT_THAT(Listed(), ElementsAre(a, b));
    EXPECT_TRUE(a->IsVisible());

    a->SetEnabled(false);  // how game code hides a model
    EXPECT_FALSE(a->IsVisible());
    EXPECT_THAT(Listed(), ElementsAre(b));
    a->SetEnabled(true);
    // A renderer that comes back joins at the end and does not regain its old place, so the order
    // is now b, a.
    EXPECT_THAT(Listed(), ElementsAre(b, a));
    group->SetActive(false);
    EXPECT_THAT(Listed(), ElementsAre(b));
    // Switching the group on again appends a once more, after b.
    group->SetActive(true);
    World().Destroy(&b->GetObject());
    EXPECT_THAT(Listed(), ElementsAre(b, a));  // until the end of the frame
    // The step ends the frame and carries out the destruction; b must not be used after it.
    Step();
    EXPECT_THAT(Listed(), ElementsAre(a));

    // Particle effects have a list of their own, which follows the enabled flag in the same way.
    auto* effect = Make("Fx")->AddComponent<engine::ParticleEffect>();
    EXPECT_THAT(World().System<engine::RenderList>().ParticleEffects(), ElementsAre(effect));
    effect->SetEnabled(false);
    EXPECT_THAT(World().System<engine::RenderList>().ParticleEffects(), ElementsAre());
}

TEST_F(MeshRendererTest, ASceneFileSetsTheFieldsByName) {
    Write("meshes/tri.json", R"({"format": 1, "type": "Mesh",
        "positions": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "indices": [0, 1, 2],
        "colors": ["#ff0000", "#00ff00", "#0000ff"]})");
    Write("scenes/s.json", R"({"format": 1, "objects": [
        {"name": "Ball", "components": [{"type": "MeshRenderer", "Shape": "Sphere",
          "Radius": 0.25, "Segments": 12, "Color": "#ff8000"}]},
        {"name": "Sign", "components": [{"type": "MeshRenderer", "Shape": "Custom",
          "CustomMesh": "meshes/tri.json", "enabled": false}]}]})");
    engine::Problems problems;
    auto scene = Build("scenes/s.json", problems);
    // Stops here if the scene has problems, so the lookups below are not made on a scene that
    // failed to build.
    ASSERT_TRUE(problems.Empty()) << testing::PrintToString(problems.Formatted());
    auto* ball = scene->Find("/Ball")->GetComponent<MeshRenderer>();
    EXPECT_EQ(ball->Shape, MeshShape::Sphere);
    EXPECT_EQ(ball->Segments, 12);
    // The hex pair 80 is 128, so green is 128/255 and not exactly one half.
    EXPECT_EQ(ball->Color, (engine::Color{1, 128.0f / 255, 0, 1}));
    ExpectNear(ball->LocalBounds().max, Vec3(0.25f), 1e-5f);
    auto* sign = scene->Find("/Sign")->GetComponent<MeshRenderer>();
    EXPECT_FALSE(sign->Enabled());
    ASSERT_NE(sign->CustomMesh, nullptr);
    // The loaded mesh is handed out as it is: same pointer, no copy.
    EXPECT_EQ(sign->GetMesh(), sign->CustomMesh);
    EXPECT_EQ(sign->GetMesh()->colors[1], (engine::Color{0, 1, 0, 1}));
    // The file gives no normals. The edges (0, 1, 0) and (1, 0, 0) from the first corner have the
    // cross product (0, 0, -1).
    ExpectNear(sign->GetMesh()->normals[0], {0, 0, -1});  // made from the winding

    // The JSON stays on one line because the problem names column 90, where the value "Cube"
    // begins.
    Write(
        "scenes/bad.json",
        R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "MeshRenderer", "Shape": "Cube"}]}]})");
    engine::Problems bad;
    Build("scenes/bad.json", bad);
    EXPECT_THAT(bad.Formatted(),
                ElementsAre(Shown("scenes/bad.json") +
                            ":1:90: /objects/0/components/0/Shape: \"Cube\" is not a MeshShape; "
                            "expected one of \"Box\", \"Sphere\", \"Capsule\", \"Cylinder\", "
                            "\"Plane\", \"Quad\", \"Custom\""));
}

using testing_support::Repeated;

TEST_F(MeshRendererTest, EachMalformedMeshFileGivesItsExactProblems) {
    // A missing key is reported at 1:1, where the object starts, and other problems at the value
    // or key concerned. The oversized index list has 393219 entries, still a multiple of three and
    // all naming vertex 0, so the limit is the only thing wrong with it.
    const struct {
        const char* name;
        // The shared opening is 29 characters long and the body starts with a space, so
        // "positions" begins at column 31 and its list at column 44, as the case with too many
        // positions expects. Changing the opening moves nearly all the columns below.
        std::string body;  // after {"format": 1, "type": "Mesh",
        std::vector<std::string> expected;
    } cases[] = {
        {"no positions",
         R"( "indices": []})",
         {":1:1: missing \"positions\": a list of [x, y, z]"}},
        {"no indices",
         R"( "positions": []})",
         {":1:1: missing \"indices\": a list of vertex numbers, three per triangle"}},
        {"an index past the vertices",
         R"( "positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "indices": [0, 3, 1]})",
         {":1:94: /indices/1: index 3 is not a vertex: there are 3 positions, numbered from 0"}},
        {"a negative index and half a triangle",
         R"( "positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "indices": [0, -1, 1, 2]})",
         {":1:94: /indices/1: index -1 is not a vertex: there are 3 positions, numbered from 0",
          ":1:90: /indices: 4 indices do not make whole triangles (three each): remove 1 or add "
          "2"}},
        {"a bad position",
         R"( "positions": [[0, 0, 0], [1, 0], [0, 1, 0]], "indices": [0, 1, 2]})",
         {":1:56: /positions/1: expected [x, y, z], found a list of 2"}},
        {"normals for some",
         R"( "positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "indices": [0, 1, 2], "normals": [[0, 0, 1]]})",
         {":1:112: /normals: expected one normal per position (3), found 1"}},
        {"a normal of no length",
         R"( "positions": [[0, 0, 0]], "indices": [], "normals": [[0, 0, 0]]})",
         {":1:84: /normals/0: a normal needs a direction, found [0, 0, 0]"}},
        {"more positions than a mesh may have",
         R"( "positions": [)" + Repeated("[0, 0, 0]", 65537) + R"(], "indices": []})",
         {":1:44: /positions: a mesh has at most 65536 positions [x, y, z], found 65537"}},
        {"more indices than a mesh may have",
         R"( "positions": [[0, 0, 0]], "indices": [)" + Repeated("0", 3 * 131072 + 3) + "]}",
         {":1:68: /indices: a mesh has at most 393216 vertex indices, found 393219"}},
        {"colours for some and a misspelt key",
         R"( "positions": [[0, 0, 0]], "indices": [], "colours": [], "colors": []})",
         {":1:83: /colours: a Mesh has no \"colours\" (did you mean \"colors\"?)",
          ":1:97: /colors: expected one colour per position (1), found 0"}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file name per case keeps one case from reading what another wrote, and the name is
        // part of each expected message.
        const std::string file = "meshes/bad" + std::to_string(index++) + ".json";
        Write(file, std::string(R"({"format": 1, "type": "Mesh",)") + c.body);
        std::vector<std::string> expected;
        for (const std::string& line : c.expected)
            expected.push_back(Shown(file) + line);
        engine::Problems problems;
        // A mesh with problems is not returned in part: the result is null and the reasons are in
        // the list.
        EXPECT_EQ(content_->LoadAsset<engine::Mesh>(file, problems), nullptr);
        // Order and number count as well: for two faults in one file, both lines must come in the
        // order given.
        EXPECT_THAT(problems.Formatted(), ElementsAreArray(expected));
    }
}

}  // namespace
}  // namespace render_test
