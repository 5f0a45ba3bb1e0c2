// Cutting meshes in two, converting characters to ragdolls, and the slicing blade
// that cuts a character it flies through.

#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/core/object.hpp"
#include "engine/data/operations.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/kits/blade.hpp"
#include "engine/kits/ragdoll.hpp"
#include "engine/kits/register.hpp"
#include "engine/kits/slicer.hpp"
#include "engine/kits/slicer_mesh.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/shape.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/mesh_shapes.hpp"
#include "headless_world.hpp"

namespace engine {
namespace {

// ---------------------------------------------------------------------------
// Mesh checks

// Directed edges between positions (corners repeated per face are one point): a
// closed, consistently wound surface has each edge once and its reverse once.
// Positions are compared exactly: the pieces of a cut edge must meet exactly, or a
// renderer shows the crack.
std::string OpenEdges(const Mesh& mesh) {
    auto weld = [](Vec3 p) { return std::make_tuple(p.x, p.y, p.z); };
    using Point = decltype(weld(Vec3()));
    std::map<std::pair<Point, Point>, int> edges;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            ++edges[{weld(mesh.positions[mesh.indices[i + k]]),
                     weld(mesh.positions[mesh.indices[i + (k + 1) % 3]])}];
    int bad = 0;
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) ++bad;
    }
    return bad == 0
               ? ""
               : std::to_string(bad) + " of " + std::to_string(edges.size()) + " edges unmatched";
}

Vec3 FaceNormal(const Mesh& mesh, std::size_t first) {
    Vec3 a = mesh.positions[mesh.indices[first]];
    Vec3 b = mesh.positions[mesh.indices[first + 1]];
    Vec3 c = mesh.positions[mesh.indices[first + 2]];
    return glm::cross(b - a, c - a);
}

// The triangles lying in the plane are the cap: each must face `outward`, with
// vertex normals to match, and together cover `area` (the cross-section). Slivers
// of the sides along the cut (a vertex a rounding error off the plane) lie in the
// plane too but have no area to speak of.
void ExpectCap(const Mesh& mesh, const Plane& plane, Vec3 outward, float area) {
    float covered = 0.0f;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        bool in_plane = true;
        for (int k = 0; k < 3; ++k)
            in_plane = in_plane &&
                       std::fabs(plane.SignedDistance(mesh.positions[mesh.indices[i + k]])) < 2e-6f;
        if (!in_plane) continue;
        Vec3 normal = FaceNormal(mesh, i);
        if (glm::length(normal) < 1e-6f) continue;
        EXPECT_GT(glm::dot(glm::normalize(normal), outward), 0.999f) << "cap triangle " << i / 3;
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(glm::dot(mesh.normals[mesh.indices[i + k]], outward), 0.999f);
        covered += 0.5f * glm::length(normal);
    }
    EXPECT_NEAR(covered, area, 1e-3f * std::max(area, 1.0f));
}

void ExpectOnSide(const Mesh& mesh, const Plane& plane, float sign) {
    for (Vec3 p : mesh.positions)
        ASSERT_GE(sign * plane.SignedDistance(p), -1e-4f) << p.x << " " << p.y << " " << p.z;
}

struct CutCase {
    const char* what;
    Mesh mesh;
    Plane plane;
    float section_area;  // of the cut face
};

Plane Through(Vec3 point, Vec3 normal) {
    return Plane::Through(point, glm::normalize(normal));
}

// Circles are approximated by the sphere's polygons: their areas are computed here
// from the sphere's own ring where the plane meets one.
float RingArea(float radius, int segments) {
    return 0.5f * segments * radius * radius * std::sin(2.0f * 3.14159265f / segments);
}

TEST(SplitMeshTest, BothSidesAreClosedCappedAndKeepTheVolume) {
    Vec3 box{0.4f, 0.6f, 0.25f};
    std::vector<CutCase> cases{
        {"box across x at the centre", MakeBox(box), Through({0, 0, 0}, kRight), 0.6f * 0.25f},
        {"box across y off the centre", MakeBox(box), Through({0, 0.2f, 0}, kUp), 0.4f * 0.25f},
        {"box across z, normal backwards", MakeBox(box), Through({0, 0, 0.1f}, -kForward),
         0.4f * 0.6f},
        {"box through two opposite edges", MakeBox(Vec3(1.0f)), Through({0, 0, 0}, {1, 1, 0}),
         std::sqrt(2.0f)},
        {"box corner cut off", MakeBox(Vec3(1.0f)), Through({0.3f, 0.3f, 0.3f}, {1, 1, 1}),
         // an equilateral triangle with corners 0.6 from the box's corner along each edge
         std::sqrt(3.0f) / 4.0f * 2.0f * 0.6f * 0.6f},
        {"sphere through its equator ring of vertices", MakeSphere(0.5f, 24),
         Through({0, 0, 0}, kUp), RingArea(0.5f, 24)},
        {"sphere, oblique and off the centre", MakeSphere(0.5f, 24),
         Through({0.1f, 0.05f, 0}, {0.3f, 1.0f, 0.2f}), -1.0f},
        {"coarse sphere between rings", MakeSphere(1.0f, 8), Through({0, 0.2f, 0}, kUp), -1.0f},
        {"capsule across its axis", MakeCapsule(0.2f, 1.0f, 16), Through({0, 0.1f, 0}, kUp),
         RingArea(0.2f, 16)},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(OpenEdges(c.mesh), "");
        MeshHalves halves = SplitMesh(c.mesh, c.plane);
        ASSERT_FALSE(halves.above.Empty());
        ASSERT_FALSE(halves.below.Empty());
        EXPECT_EQ(halves.above.Problem(), "");
        EXPECT_EQ(halves.below.Problem(), "");
        EXPECT_EQ(OpenEdges(halves.above), "");
        EXPECT_EQ(OpenEdges(halves.below), "");
        ExpectOnSide(halves.above, c.plane, 1.0f);
        ExpectOnSide(halves.below, c.plane, -1.0f);
        float above = MeshVolume(halves.above);
        float below = MeshVolume(halves.below);
        EXPECT_GT(above, 0.0f);
        EXPECT_GT(below, 0.0f);
        EXPECT_NEAR(above + below, MeshVolume(c.mesh), 1e-4f * MeshVolume(c.mesh));
        // A section of unknown area still has to be the same seen from both sides.
        float area = c.section_area;
        if (area < 0.0f) {
            float covered = 0.0f;
            for (std::size_t i = 0; i < halves.below.indices.size(); i += 3) {
                Vec3 n = FaceNormal(halves.below, i);
                if (glm::dot(glm::normalize(n), c.plane.Normal) > 0.999f)
                    covered += 0.5f * glm::length(n);
            }
            area = covered;
            EXPECT_GT(area, 0.0f);
        }
        ExpectCap(halves.above, c.plane, -c.plane.Normal, area);
        ExpectCap(halves.below, c.plane, c.plane.Normal, area);
    }
}

TEST(SplitMeshTest, APlaneThatMissesOrOnlyTouchesLeavesOneSideEmpty) {
    Mesh box = MakeBox(Vec3(1.0f));
    struct Case {
        const char* what;
        Plane plane;
        bool whole_above;
    };
    std::vector<Case> cases{
        {"plane above the box", Through({0, 2, 0}, kUp), false},
        {"plane below the box", Through({0, -2, 0}, kUp), true},
        {"plane on the top face", Through({0, 0.5f, 0}, kUp), false},
        {"plane on the bottom face", Through({0, -0.5f, 0}, kUp), true},
        {"plane touching one corner", Through({0.5f, 0.5f, 0.5f}, {1, 1, 1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshHalves halves = SplitMesh(box, c.plane);
        const Mesh& whole = c.whole_above ? halves.above : halves.below;
        const Mesh& none = c.whole_above ? halves.below : halves.above;
        EXPECT_TRUE(none.Empty());
        EXPECT_EQ(whole.TriangleCount(), box.TriangleCount());
        EXPECT_FLOAT_EQ(MeshVolume(whole), MeshVolume(box));
        EXPECT_FALSE(PlaneCrosses(box, c.plane));
    }
    MeshHalves nothing = SplitMesh(Mesh{}, Through({0, 0, 0}, kUp));
    EXPECT_TRUE(nothing.above.Empty());
    EXPECT_TRUE(nothing.below.Empty());
}

TEST(SplitMeshTest, VertexColoursAreCarriedAcrossTheCut) {
    Mesh box = MakeBox(Vec3(1.0f));
    for (Vec3 p : box.positions)
        box.colors.push_back(p.y > 0.0f ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1});
    MeshHalves halves = SplitMesh(box, Through({0, 0.25f, 0}, kUp));
    ASSERT_EQ(halves.above.colors.size(), halves.above.positions.size());
    ASSERT_EQ(halves.below.colors.size(), halves.below.positions.size());
    // At y = 0.25 an edge from red (top) to blue (bottom) is three quarters red.
    bool found = false;
    for (std::size_t i = 0; i < halves.below.positions.size(); ++i) {
        if (std::fabs(halves.below.positions[i].y - 0.25f) > 1e-6f) continue;
        EXPECT_NEAR(halves.below.colors[i].r, 0.75f, 1e-5f);
        EXPECT_NEAR(halves.below.colors[i].b, 0.25f, 1e-5f);
        found = true;
    }
    EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------
// Characters

struct Character {
    Object* root = nullptr;
    std::map<std::string, Object*> parts;
    Ref<Animator> animator;
};

class SlicerTest : public testing_support::HeadlessWorld {
  protected:
    SlicerTest() { RegisterKitTypes(registry_); }

    PhysicsWorld& Physics() { return World().System<PhysicsWorld>(); }

    Object* Part(Character& c, const std::string& name, Object* parent, Vec3 local, Vec3 size,
                 Object* joined_to, Vec3 anchor) {
        Object* part = Make(name, parent);
        part->transform.SetLocalPosition(local);
        auto* renderer = part->AddComponent<MeshRenderer>();
        renderer->Size = size;
        part->AddComponent<BoxCollider>()->Size = size;
        auto* body = part->AddComponent<RigidBody>();
        body->IsKinematic = true;
        body->Mass = 10.0f * size.x * size.y * size.z / 0.06f;
        if (joined_to) {
            auto* joint = part->AddComponent<CharacterJoint>();
            joint->ConnectedBody = joined_to->GetComponent<RigidBody>();
            joint->Anchor = anchor;
        }
        c.parts[name] = part;
        return part;
    }

    // A character standing at `at`, facing +z: torso with head and arms, legs on
    // the root joined to the torso.
    Character MakeCharacter(Vec3 at, bool with_ragdoll) {
        Character c;
        c.root = Make("Enemy");
        c.root->transform.SetPosition(at);
        c.animator = c.root->AddComponent<Animator>();
        Object* torso = Part(c, "Torso", c.root, {0, 1.2f, 0}, {0.4f, 0.6f, 0.25f}, nullptr, {});
        Part(c, "Head", torso, {0, 0.45f, 0}, Vec3(0.25f), torso, {0, -0.15f, 0});
        Part(c, "LeftArm", torso, {-0.28f, 0.0f, 0}, {0.12f, 0.55f, 0.12f}, torso, {0, 0.25f, 0});
        Part(c, "RightArm", torso, {0.28f, 0.0f, 0}, {0.12f, 0.55f, 0.12f}, torso, {0, 0.25f, 0});
        Part(c, "LeftLeg", c.root, {-0.12f, 0.45f, 0}, {0.14f, 0.8f, 0.14f}, torso, {0, 0.42f, 0});
        Part(c, "RightLeg", c.root, {0.12f, 0.45f, 0}, {0.14f, 0.8f, 0.14f}, torso, {0, 0.42f, 0});
        if (with_ragdoll) c.root->AddComponent<Ragdoll>();
        c.root->AddComponent<CharacterSlicer>();
        return c;
    }

    static std::vector<RigidBody*> Bodies(const Character& c) {
        std::vector<RigidBody*> bodies;
        for (RigidBody* body : c.root->GetComponentsInChildren<RigidBody>(true))
            if (!body->IsDestroyRequested()) bodies.push_back(body);
        return bodies;
    }

    static std::vector<std::string> Names(const std::vector<RigidBody*>& bodies) {
        std::vector<std::string> names;
        for (RigidBody* body : bodies)
            names.push_back(body->GetObject().Name());
        std::sort(names.begin(), names.end());
        return names;
    }

    TypeRegistry registry_;
};

TEST_F(SlicerTest, ConvertingDestroysTheAnimatorAndFreesEveryPart) {
    struct Case {
        const char* what;
        bool with_ragdoll;
        bool by_name;  // the operation content calls: no velocity of its own
        Vec3 velocity;
        Vec3 angular_velocity;
    };
    std::vector<Case> cases{
        {"with a ragdoll", true, false, {0, 2.0f, -6.0f}, {0, 3.0f, 0}},
        {"without a ragdoll", false, false, {1.0f, 0, 0}, {0, 0, -2.0f}},
        {"by name, at rest", false, true, Vec3(0.0f), Vec3(0.0f)},
        {"by name, with a ragdoll", true, true, Vec3(0.0f), Vec3(0.0f)},
    };
    Physics().SetGravity(Vec3(0.0f));
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character character = MakeCharacter({x += 10.0f, 0, 0}, c.with_ragdoll);
        Step(2);
        auto* slicer = character.root->GetComponent<CharacterSlicer>();
        if (c.by_name) {
            EXPECT_EQ(InvokeOperation(*character.root, "ConvertToRagdoll", nullptr, registry_), 1);
        } else {
            slicer->ConvertToRagdoll(c.velocity, c.angular_velocity);
        }
        ASSERT_TRUE(character.animator);  // gone at the end of the frame, not before
        EXPECT_FALSE(character.animator->Enabled());
        for (RigidBody* body : Bodies(character)) {
            SCOPED_TRACE(body->GetObject().Name());
            EXPECT_FALSE(body->IsKinematic);
            EXPECT_NEAR(glm::length(body->Velocity() - c.velocity), 0.0f, 1e-4f);
            EXPECT_NEAR(glm::length(body->AngularVelocity() - c.angular_velocity), 0.0f, 1e-4f);
        }
        Step();
        EXPECT_FALSE(character.animator);
        // It falls as a whole: every joint is acting.
        EXPECT_EQ(Physics().JointCount(), 5u);
        World().Destroy(character.root);
        Step();
    }
}

// Cutting by hand: the plane x = 0.05 through a character standing at the origin.
TEST_F(SlicerTest, ACutSplitsTheCrossedPartsAndSeparatesTheSides) {
    Physics().SetGravity(Vec3(0.0f));
    Character character = MakeCharacter(Vec3(0.0f), true);
    Step(2);
    Plane plane = Plane::Through({0.05f, 0, 0}, -kRight);  // above: x < 0.05
    auto* slicer = character.root->GetComponent<CharacterSlicer>();
    EXPECT_EQ(slicer->Cut(plane), 2);  // the torso and the head; the legs are clear of it
    Step();
    EXPECT_FALSE(character.animator);
    EXPECT_THAT(
        Names(Bodies(character)),
        testing::ElementsAre("Head (cut above)", "Head (cut below)", "LeftArm", "LeftLeg",
                             "RightArm", "RightLeg", "Torso (cut above)", "Torso (cut below)"));
    EXPECT_EQ(Names(slicer->PartBodies()), Names(Bodies(character)));
    // The split parts lost what made them parts; their objects still carry their children.
    Object* torso = character.parts["Torso"];
    EXPECT_EQ(torso->GetComponent<RigidBody>(), nullptr);
    EXPECT_EQ(torso->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(torso->GetComponent<Collider>(), nullptr);
    EXPECT_NE(torso->FindChild("LeftArm"), nullptr);

    float torso_mass = 0.0f;
    for (RigidBody* body : Bodies(character)) {
        Object& piece = body->GetObject();
        SCOPED_TRACE(piece.Name());
        bool above =
            piece.Name().find("above") != std::string::npos || piece.Name().rfind("Left", 0) == 0;
        if (piece.Name().rfind("Torso", 0) == 0) torso_mass += body->Mass;
        // Every vertex of a piece is on its side of the plane, where it is drawn.
        std::shared_ptr<const Mesh> mesh = piece.GetComponent<MeshRenderer>()->GetMesh();
        for (Vec3 p : mesh->positions)
            ASSERT_GE(
                (above ? 1.0f : -1.0f) * plane.SignedDistance(piece.transform.TransformPoint(p)),
                -1e-4f);
        if (piece.Name().find("(cut") == std::string::npos) continue;
        EXPECT_EQ(OpenEdges(*mesh), "");
        EXPECT_EQ(piece.GetComponent<BoxCollider>()->Size, mesh->GetBounds().Size());
        EXPECT_FALSE(body->IsKinematic);
    }
    EXPECT_NEAR(torso_mass, 10.0f, 1e-3f);  // the torso's mass, shared by volume

    // No joint holds two bodies on different sides; the legs hang from the torso
    // piece on their side.
    std::vector<Joint*> joints = character.root->GetComponentsInChildren<Joint>(true);
    int acting = 0;
    for (Joint* joint : joints) {
        if (joint->IsDestroyRequested()) continue;
        ++acting;
        RigidBody* other = joint->ConnectedBody.Get();
        ASSERT_NE(other, nullptr);
        bool a = joint->GetObject().Name().find("Left") == 0 ||
                 joint->GetObject().Name().find("above") != std::string::npos;
        bool b = other->GetObject().Name().find("above") != std::string::npos;
        EXPECT_EQ(a, b) << joint->GetObject().Name() << " - " << other->GetObject().Name();
    }
    EXPECT_EQ(acting, 5);  // head piece, two arms and two legs, each to a torso piece
    Step(5);
    EXPECT_EQ(Physics().JointCount(), 5u);

    // The two sides move apart.
    Vec3 left = character.root->FindChild("Torso (cut above)")->transform.Position();
    Vec3 right = character.root->FindChild("Torso (cut below)")->transform.Position();
    Step(30);
    Vec3 left_after = character.root->FindChild("Torso (cut above)")->transform.Position();
    Vec3 right_after = character.root->FindChild("Torso (cut below)")->transform.Position();
    EXPECT_GT((right_after.x - left_after.x) - (right.x - left.x), 0.1f);
}

// ---------------------------------------------------------------------------
// The blade

// Flies its object along +z at a constant speed by moving its transform.
class Flight : public Component {
  public:
    float speed = 60.0f;  // metres per second

  protected:
    void OnFrame() override {
        float seconds = GetObject().GetWorld().GetTime().DeltaTime();
        GetTransform().SetPosition(GetTransform().Position() +
                                   GetTransform().Forward() * speed * seconds);
    }
};

class BladeTest : public SlicerTest {
  protected:
    SlicingBlade* Arrow(Vec3 from, Vec3 cutting_direction, Quat rotation = kIdentity) {
        Object* arrow = Make("Arrow");
        arrow->transform.SetPositionAndRotation(from, rotation);
        arrow->AddComponent<RigidBody>()->IsKinematic = true;
        auto* trigger = arrow->AddComponent<BoxCollider>();
        trigger->IsTrigger = true;
        trigger->Size = {0.02f, 0.02f, 0.3f};
        arrow->AddComponent<Flight>();
        auto* blade = arrow->AddComponent<SlicingBlade>();
        blade->CuttingDirection = cutting_direction;
        return blade;
    }
};

TEST_F(BladeTest, AnArrowCutsTheCharacterItFliesThrough) {
    struct Case {
        const char* what;
        Vec3 from;
        Vec3 cutting;  // blade's local space
        std::vector<std::string> split;
        Vec3 beside;  // a second line through pieces of the first cut
    };
    std::vector<Case> cases{
        // Flight along z, cutting up: the plane is upright, x = 0.05.
        {"down the middle", {0.05f, 1.3f, -3.0f}, kUp, {"Head", "Torso"}, {-0.1f, 0, 0}},
        // Cutting sideways: the plane is level with the arrow.
        {"across the waist",
         {0.0f, 1.05f, -3.0f},
         kRight,
         {"LeftArm", "RightArm", "Torso"},
         {0, 0.1f, 0}},
    };
    // The pieces stay where they were cut, for the passes that follow.
    Physics().SetGravity(Vec3(0.0f));
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character character = MakeCharacter({x += 10.0f, 0, 0}, true);
        character.root->GetComponent<CharacterSlicer>()->SeparationSpeed = 0.0f;
        SlicingBlade* blade = Arrow(c.from + Vec3(x, 0, 0), c.cutting);
        Step(12);  // 0.2 s: six metres, through the character and out
        EXPECT_EQ(blade->CutCount(), 1);
        EXPECT_FALSE(character.animator);
        std::vector<std::string> pieces;
        for (RigidBody* body : Bodies(character)) {
            std::string name = body->GetObject().Name();
            if (name.find(" (cut") == std::string::npos) continue;
            pieces.push_back(name);
            EXPECT_EQ(OpenEdges(*body->GetObject().GetComponent<MeshRenderer>()->GetMesh()), "");
        }
        std::vector<std::string> expected;
        for (const std::string& part : c.split) {
            expected.push_back(part + " (cut above)");
            expected.push_back(part + " (cut below)");
        }
        std::sort(pieces.begin(), pieces.end());
        EXPECT_EQ(pieces, expected);

        // Back through the same character beside the first line: the blade has cut it
        // already. A new blade along that line shows that pieces were in the way.
        std::vector<std::string> before = Names(Bodies(character));
        Vec3 back = c.from + Vec3(x, 0, 0) + c.beside;
        blade->GetTransform().SetPositionAndRotation({back.x, back.y, 3.0f},
                                                     AngleAxis(180.0f, kUp));
        Step(12);
        EXPECT_EQ(blade->CutCount(), 1);
        EXPECT_EQ(Names(Bodies(character)), before);
        SlicingBlade* second = Arrow(c.from + Vec3(x, 0, 0) + c.beside, c.cutting);
        Step(12);
        EXPECT_EQ(second->CutCount(), 1);
        EXPECT_GT(Bodies(character).size(), before.size());
        World().Destroy(&second->GetObject());
        World().Destroy(&blade->GetObject());
        World().Destroy(character.root);
        Step();
    }
}

TEST_F(BladeTest, ABladeIgnoresWhatIsNoCharacterAndWarnsOfAFlightAlongItsEdge) {
    Object* crate = Make("Crate");
    crate->transform.SetPosition({0, 1, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<RigidBody>()->IsKinematic = true;
    SlicingBlade* blade = Arrow({0, 1, -3}, kUp);
    Step(12);
    EXPECT_EQ(blade->CutCount(), 0);

    Character character = MakeCharacter({10, 0, 0}, false);
    SlicingBlade* along = Arrow({10, 1.3f, -3}, kForward);  // cutting along its own flight
    Step(12);
    EXPECT_TRUE(character.animator);
    EXPECT_EQ(along->CutCount(), 1);
    ASSERT_FALSE(LogLines().empty());
    EXPECT_THAT(LogLines().back(), testing::HasSubstr("CuttingDirection"));
}

// ---------------------------------------------------------------------------
// Coming to rest on the ground

// A figure like the game's enemies (box torso, round head, capsule limbs) in mid
// stride on a ground whose top is y = 0: the legs swing 25 degrees either way,
// their lowest points 1 cm above the ground.
class RestingTest : public SlicerTest {
  protected:
    static constexpr float kLegTilt = 25.0f;  // degrees

    RestingTest() {
        Object* ground = Make("Ground");
        ground->transform.SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->Size = {40, 1, 40};
    }

    Object* Limb(Character& c, const std::string& name, Object* parent, Vec3 at, float tilt,
                 float radius, float height, float mass, Object* joined_to) {
        Object* part = Make(name, parent);
        part->transform.SetPositionAndRotation(at, FromEuler({tilt, 0, 0}));
        auto* renderer = part->AddComponent<MeshRenderer>();
        renderer->Shape = MeshShape::Capsule;
        renderer->Radius = radius;
        renderer->Height = height;
        auto* capsule = part->AddComponent<CapsuleCollider>();
        capsule->Radius = radius;
        capsule->Height = height;
        auto* body = part->AddComponent<RigidBody>();
        body->IsKinematic = true;
        body->Mass = mass;
        auto* joint = part->AddComponent<CharacterJoint>();
        joint->ConnectedBody = joined_to->GetComponent<RigidBody>();
        joint->Anchor = {0, 0.5f * height - radius, 0};
        c.parts[name] = part;
        return part;
    }

    Character Figure(Vec3 at) {
        Character c;
        c.root = Make("Figure");
        c.root->transform.SetPosition(at);
        c.animator = c.root->AddComponent<Animator>();
        Object* torso = Part(c, "Body", c.root, {0, 1.1f, 0}, {0.6f, 0.7f, 0.3f}, nullptr, {});
        torso->GetComponent<RigidBody>()->Mass = 3.0f;
        Object* head = Make("Head", torso);
        head->transform.SetLocalPosition({0, 0.55f, 0});
        auto* drawn = head->AddComponent<MeshRenderer>();
        drawn->Shape = MeshShape::Sphere;
        drawn->Radius = 0.2f;
        head->AddComponent<SphereCollider>()->Radius = 0.2f;
        auto* head_body = head->AddComponent<RigidBody>();
        head_body->IsKinematic = true;
        head_body->Mass = 0.6f;
        auto* neck = head->AddComponent<CharacterJoint>();
        neck->ConnectedBody = torso->GetComponent<RigidBody>();
        neck->Anchor = {0, -0.2f, 0};
        for (float side : {-1.0f, 1.0f}) {
            Limb(c, side < 0 ? "LeftArm" : "RightArm", torso, at + Vec3(0.42f * side, 1.2f, 0),
                 0.0f, 0.09f, 0.65f, 0.5f, torso);
            // Lowest point: the cap's, (height / 2 - radius) cos(tilt) + radius below the centre.
            float drop = (0.4f - 0.11f) * std::cos(glm::radians(kLegTilt)) + 0.11f;
            Limb(c, side < 0 ? "LeftLeg" : "RightLeg", c.root,
                 at + Vec3(0.15f * side, drop + 0.01f, 0), kLegTilt * side, 0.11f, 0.8f, 1.0f,
                 torso);
        }
        c.root->AddComponent<Ragdoll>();
        c.root->AddComponent<CharacterSlicer>();
        return c;
    }

    // The lowest point (world y) of a solid collider as placed now.
    static float LowestPoint(const Collider& collider) {
        const Transform& at = collider.GetObject().transform;
        detail::ShapeDesc shape = collider.Describe(at.LossyScale());
        Vec3 centre = at.Position() + at.Rotation() * shape.position;  // scale applied
        return centre.y - detail::ReachBelow(shape, at.Rotation() * shape.rotation);
    }

    // Frames (at most `limit`) until every body of `c` sleeps; -1 if some never does.
    int FramesToRest(const Character& c, int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            std::vector<RigidBody*> bodies = Bodies(c);
            if (std::all_of(bodies.begin(), bodies.end(),
                            [](RigidBody* body) { return body->IsSleeping(); }))
                return frame;
            Step();
        }
        return -1;
    }
};

// Cut pieces replace their parts where the parts were: none starts inside the
// ground below it, and a cut figure lies still within a few seconds, as a whole
// one does.
TEST_F(RestingTest, CutPiecesOfAFigureOnTheGroundStartAboveItAndComeToRest) {
    struct Case {
        const char* what;
        std::optional<Plane> cut;  // through the figure at the origin
    };
    std::vector<Case> cases{
        {"uncut", std::nullopt},
        {"across both legs", Plane::Through({0, 0.25f, 0}, kUp)},
        {"slanted through legs and body",
         Plane::Through({0, 0.6f, 0}, glm::normalize(Vec3(1, 1, 0.3f)))},
        {"down the middle", Plane::Through({0.02f, 0, 0}, kRight)},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 at{x += 4.0f, 0, 0};
        Character figure = Figure(at);
        Step(2);
        auto* slicer = figure.root->GetComponent<CharacterSlicer>();
        if (c.cut) {
            Plane plane = Plane::Through(at + c.cut->Normal * c.cut->Distance, c.cut->Normal);
            EXPECT_GT(slicer->Cut(plane), 0);
        } else {
            slicer->ConvertToRagdoll();
        }
        for (RigidBody* body : Bodies(figure))
            for (Collider* collider : body->GetObject().GetComponents<Collider>())
                if (!collider->IsTrigger && !collider->IsDestroyRequested()) {
                    EXPECT_GE(LowestPoint(*collider), -1e-3f) << body->GetObject().Name();
                }
        EXPECT_GE(FramesToRest(figure, 300), 0);  // five seconds
        for (RigidBody* body : Bodies(figure))
            EXPECT_GT(body->GetTransform().Position().y, 0.0f) << body->GetObject().Name();
    }
}

// A figure killed running into a wall falls against it and lies still.
TEST_F(RestingTest, AFigureThrownAgainstAWallComesToRest) {
    Object* wall = Make("Wall");
    wall->transform.SetPosition({0, 2, 0.6f});
    wall->AddComponent<BoxCollider>()->Size = {6, 4, 0.4f};
    Character figure = Figure({0, 0, 0});
    Step(2);
    figure.root->GetComponent<CharacterSlicer>()->ConvertToRagdoll({0, 0.5f, 4.0f}, {0.5f, 0, 0});
    EXPECT_GE(FramesToRest(figure, 360), 0);  // six seconds
    for (RigidBody* body : Bodies(figure)) {
        EXPECT_LT(body->GetTransform().Position().z, 0.4f) << body->GetObject().Name();
        EXPECT_GT(body->GetTransform().Position().y, 0.0f) << body->GetObject().Name();
    }
}

}  // namespace
}  // namespace engine
