/*
 * Pins down how world placement follows from a chain of local ones, and how world setters and
 * reparenting work back through that chain. The placement tests build small trees in a headless
 * world, change one object and read the result from it or from a child, so a stale cached value
 * shows up as a wrong number. The remaining tests cover turning, sibling order and paths, and the
 * change count by which a caller can notice that an object or one of its ancestors has moved.
 */
#include "engine/core/transform.hpp"

#include "headless_world.hpp"

namespace engine {
namespace {

using testing_support::HeadlessWorld;

// Compares each axis within a tolerance, since rotations leave small rounding errors, and names
// the axis that is off.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

class TransformTest : public HeadlessWorld {};

TEST_F(TransformTest, WorldPlacementComposesTheParentChain) {
    Object* parent = Make("Parent");
    parent->transform.SetLocalPosition({10, 0, 0});
    parent->transform.SetLocalEulerAngles({0, 90, 0});
    parent->transform.SetLocalScale({2, 2, 2});
    Object* child = Make("Child", parent);
    child->transform.SetLocalPosition({0, 0, 1});

    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and then moved by (10, 0,
    // 0). Another order of these steps would give another point.
    ExpectNear(child->transform.Position(), {12, 0, 0});
    ExpectNear(child->transform.Forward(), {1, 0, 0});
    ExpectNear(child->transform.LossyScale(), {2, 2, 2});

    // Moving the parent moves the child (the cache is invalidated down the tree).
    parent->transform.SetPosition({0, 5, 0});
    // The scaled and turned offset is still (2, 0, 0), now added to (0, 5, 0).
    ExpectNear(child->transform.Position(), {2, 5, 0});
    ExpectNear(child->transform.InverseTransformPoint({2, 5, 0}), {0, 0, 0});
}

TEST_F(TransformTest, WorldSettersRoundTripUnderARotatedScaledParent) {
    Object* parent = Make("Parent");
    // Uneven scale and a turn about all three axes make sure the setters really undo the parent; a
    // plain parent would hide a wrong order.
    parent->transform.SetLocalPlacement({1, 2, 3}, FromEuler({20, 40, 60}), {1, 2, 0.5f});
    Object* child = Make("Child", parent);
    child->transform.SetPosition({-4, 7, 9});
    child->transform.SetRotation(FromEuler({0, 30, 0}));
    ExpectNear(child->transform.Position(), {-4, 7, 9});
    ExpectNear(child->transform.Forward(), FromEuler({0, 30, 0}) * kForward);

    Vec3 local{0.5f, -1, 2};
    ExpectNear(child->transform.InverseTransformPoint(child->transform.TransformPoint(local)),
               local);
    ExpectNear(
        child->transform.InverseTransformDirection(child->transform.TransformDirection(local)),
        local);
}

TEST_F(TransformTest, ReparentingKeepsWorldPlacementUnlessAskedForLocal) {
    Object* a = Make("A");
    a->transform.SetLocalPlacement({5, 0, 0}, FromEuler({0, 90, 0}), {2, 2, 2});
    Object* b = Make("B");
    b->transform.SetLocalPlacement({0, 1, 0}, FromEuler({0, 0, 0}), {1, 1, 1});

    // World placement is kept by default, so the local values have to make up for the new parent:
    // under a scale of 2 the local scale becomes 0.5.
    b->SetParent(a);
    ExpectNear(b->transform.Position(), {0, 1, 0});
    ExpectNear(b->transform.Forward(), {0, 0, 1});
    ExpectNear(b->transform.LossyScale(), {1, 1, 1});
    ExpectNear(b->transform.LocalScale(), {0.5f, 0.5f, 0.5f});

    Object* c = Make("C");
    c->transform.SetLocalPosition({0, 0, 1});
    // With false the local numbers stay and the world placement changes: (0, 0, 1) is scaled and
    // turned to (2, 0, 0), and the parent's 5 makes it 7.
    c->SetParent(a, false);
    ExpectNear(c->transform.LocalPosition(), {0, 0, 1});
    ExpectNear(c->transform.Position(), {7, 0, 0});

    // Back to the root, keeping the world placement.
    c->SetParent(nullptr);
    ExpectNear(c->transform.Position(), {7, 0, 0});
    EXPECT_EQ(c->Parent(), nullptr);
}

TEST_F(TransformTest, ReparentingRefusesCycles) {
    Object* a = Make("A");
    Object* b = Make("B", a);
    // B is already a child of A, so this would close a loop. The call leaves both links as they
    // were and logs the refusal.
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_FALSE(LogLines().empty());
}

TEST_F(TransformTest, LookAtAndRotateFollowTheConventions) {
    Object* o = Make("O");
    o->transform.SetPosition({1, 0, 1});
    // The argument is a point, not a direction: seen from (1, 0, 1), the point (1, 0, 5) lies
    // along +z.
    o->transform.LookAt({1, 0, 5});
    ExpectNear(o->transform.Forward(), {0, 0, 1});
    o->transform.LookAt({5, 0, 1});
    ExpectNear(o->transform.Forward(), {1, 0, 0});
    ExpectNear(o->transform.Up(), {0, 1, 0});

    // Self space turns about the object's own axes, world space about the world's.
    Object* p = Make("P");
    p->transform.SetEulerAngles({0, 90, 0});  // forward is +x, right is -z
    // The object's own right axis points along -z here, and a quarter turn about it takes forward
    // from +x to -y.
    p->transform.Rotate(kRight, 90, Space::Self);
    ExpectNear(p->transform.Forward(), {0, -1, 0});
    Object* q = Make("Q");
    q->transform.SetEulerAngles({0, 90, 0});
    q->transform.Rotate(kRight, 90, Space::World);  // about world x: forward +x stays
    ExpectNear(q->transform.Forward(), {1, 0, 0});
}

TEST_F(TransformTest, SiblingIndexAndPathsFindObjects) {
    Object* route = Make("Route");
    Object* w0 = Make("Waypoint 0", route);
    Object* w1 = Make("Waypoint 1", route);
    Object* marker = Make("Marker", w1);
    EXPECT_EQ(w1->SiblingIndex(), 1);
    // Moving Waypoint 1 to the front pushes Waypoint 0 back to index 1.
    w1->SetSiblingIndex(0);
    EXPECT_EQ(route->Child(0), w1);
    EXPECT_EQ(w0->SiblingIndex(), 1);
    EXPECT_EQ(route->FindChild("Waypoint 1/Marker"), marker);
    // Goes up from Marker to Waypoint 1, up again to Route, then down by name.
    EXPECT_EQ(marker->FindChild("../../Waypoint 0"), w0);
    EXPECT_EQ(route->FindChild("Waypoint 7"), nullptr);
    EXPECT_EQ(marker->Path(), "/Route/Waypoint 1/Marker");
    EXPECT_EQ(World().ActiveScene().Find("/Route/Waypoint 1/Marker"), marker);
}

TEST_F(TransformTest, ChangeCountSeesMovesOfAncestors) {
    Object* parent = Make("Parent");
    Object* child = Make("Child", parent);
    // The count is only compared with earlier readings; how much one move adds is left open.
    uint64_t seen = child->transform.ChangeCount();
    EXPECT_EQ(child->transform.ChangeCount(), seen);
    parent->transform.SetPosition({1, 0, 0});
    uint64_t after_first = child->transform.ChangeCount();
    EXPECT_GT(after_first, seen);
    parent->transform.SetPosition({2, 0, 0});
    parent->transform.SetPosition({3, 0, 0});
    EXPECT_GT(child->transform.ChangeCount(), after_first);

    // Set to what they already are, a transform and its children are unchanged.
    uint64_t parent_seen = parent->transform.ChangeCount();
    uint64_t child_seen = child->transform.ChangeCount();
    parent->transform.SetPosition({3, 0, 0});
    parent->transform.SetLocalRotation(parent->transform.LocalRotation());
    parent->transform.SetLocalScale(parent->transform.LocalScale());
    parent->transform.SetLocalPlacement(parent->transform.LocalPosition(),
                                        parent->transform.LocalRotation(),
                                        parent->transform.LocalScale());
    EXPECT_EQ(parent->transform.ChangeCount(), parent_seen);
    EXPECT_EQ(child->transform.ChangeCount(), child_seen);
    // Even one degree on the parent must reach the child's count, so the test for unchanged values
    // may not swallow small real changes.
    parent->transform.SetLocalRotation(FromEuler({0, 1, 0}));
    EXPECT_GT(child->transform.ChangeCount(), child_seen);
}

}  // namespace
}  // namespace engine
