// Ray casts (layer masks, triggers, distances, bodies made of several colliders)
// and the layer collision matrix.

#include <gmock/gmock.h>

#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::Lines;
using physics_testing::PhysicsTest;
using testing::ElementsAreArray;

// These numbers serve both as indices into the layer names and as bit positions in the masks.
constexpr int kEnemy = 8;
constexpr int kPlayer = 9;

class QueryTest : public PhysicsTest {
  protected:
    // Names are set before any test body runs, because LayerMask and LayerIndex look layers up by
    // them.
    QueryTest() {
        std::array<std::string, kLayerCount> names;
        names[0] = "Default";
        names[kEnemy] = "Enemy";
        names[kPlayer] = "Player";
        Physics().SetLayerNames(names);
    }

    // Along +x from the origin: a solid box, a trigger, an enemy, the player.
    void BuildLine() {
        // Boxes are one unit wide, so their near faces lie at x = 2.5, 4.5, 7.5 and 10.5. The
        // distance cases rest on this: a ray of 5 reaches Near and Zone, one of 2.4 reaches
        // nothing.
        Box("Near", {3, 0, 0});
        // Near and Zone keep the layer a new object has, which the "Default" mask case expects to
        // be layer 0.
        Box("Zone", {5, 0, 0})->GetComponent<BoxCollider>()->IsTrigger = true;
        Box("Enemy", {8, 0, 0})->SetLayer(kEnemy);
        Box("Player", {11, 0, 0})->SetLayer(kPlayer);
    }

    // Keeps the order of the hits, so comparing the names also checks that nearer objects come
    // first.
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> names;
        for (const RaycastHit& hit : hits)
            names.push_back(hit.object->Name());
        return names;
    }
};

TEST_F(QueryTest, RaysHonourLayerMasksTriggersAndDistance) {
    struct Case {
        const char* what;
        uint32_t mask;
        QueryTriggers triggers;
        float max_distance;
        std::vector<std::string> all;  // the first is what Raycast returns
    };
    PhysicsWorld& physics = Physics();
    // Each row is run through both forms of RaycastAll and through Raycast, which must agree. The
    // UseGlobal row relies on the global setting still being at its initial value; it is changed
    // only after the loop.
    std::vector<Case> cases{
        {"everything solid",
         kAllLayers,
         QueryTriggers::Ignore,
         PhysicsWorld::kUnlimited,
         {"Near", "Enemy", "Player"}},
        {"triggers too",
         kAllLayers,
         QueryTriggers::Collide,
         PhysicsWorld::kUnlimited,
         {"Near", "Zone", "Enemy", "Player"}},
        {"by default triggers count",
         kAllLayers,
         QueryTriggers::UseGlobal,
         PhysicsWorld::kUnlimited,
         {"Near", "Zone", "Enemy", "Player"}},
        {"enemies and players",
         physics.LayerMask({"Enemy", "Player"}),
         QueryTriggers::Ignore,
         PhysicsWorld::kUnlimited,
         {"Enemy", "Player"}},
        {"the player only",
         physics.LayerMask("Player"),
         QueryTriggers::Collide,
         PhysicsWorld::kUnlimited,
         {"Player"}},
        {"default layer with triggers",
         physics.LayerMask("Default"),
         QueryTriggers::Collide,
         PhysicsWorld::kUnlimited,
         {"Near", "Zone"}},
        {"no layer", 0, QueryTriggers::Collide, PhysicsWorld::kUnlimited, {}},
        {"short ray", kAllLayers, QueryTriggers::Collide, 5.0f, {"Near", "Zone"}},
        {"too short a ray", kAllLayers, QueryTriggers::Collide, 2.4f, {}},
    };
    BuildLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RaycastHit> all =
            physics.RaycastAll(Vec3(0.0f), kRight, c.max_distance, c.mask, c.triggers);
        EXPECT_THAT(Names(all), ElementsAreArray(c.all));
        std::vector<RaycastHit> kept = all;  // what a kept buffer held before
        // The buffer goes in two entries longer than the answer, so the call has to replace and
        // shrink what it held: for "short ray" four entries go in and two must remain.
        kept.resize(kept.size() + 2);
        EXPECT_EQ(physics.RaycastAll(kept, Vec3(0.0f), kRight, c.max_distance, c.mask, c.triggers),
                  c.all.size());
        EXPECT_THAT(Names(kept), ElementsAreArray(c.all));
        std::optional<RaycastHit> first =
            physics.Raycast(Vec3(0.0f), kRight, c.max_distance, c.mask, c.triggers);
        // Must stop the test on a mismatch, since front() below is undefined on an empty list.
        ASSERT_EQ(first.has_value(), !c.all.empty());
        if (first) {
            EXPECT_EQ(first->object->Name(), c.all.front());
        }
    }
    // The next call passes no trigger argument, so losing Zone shows that the default follows this
    // global setting.
    physics.SetQueriesHitTriggers(false);
    EXPECT_THAT(Names(physics.RaycastAll(Vec3(0.0f), kRight)),
                ElementsAreArray({"Near", "Enemy", "Player"}));
}

// Colliders of one size share their shape in the simulation: resizing one, of a
// static collider or of a body, changes that one only, and a collider made at the
// old size afterwards has the old size.
TEST_F(QueryTest, ResizingOneOfSeveralEqualCollidersChangesThatOneOnly) {
    // Boxes stand at x = 0, 3, 6 and 9. The first two stay static and the last two get kinematic
    // bodies, so each sort has one box to resize and one that must not change.
    std::vector<Object*> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(Box("Box " + std::to_string(i), {i * 3.0f, 0, 0}));
    Kinematic(boxes[2]);
    Kinematic(boxes[3]);
    // The height of the top face under a ray straight down at x.
    auto top = [&](float x) {
        std::optional<RaycastHit> hit = Physics().Raycast({x, 10, 0}, -kUp);
        // A miss gives -1, which matches none of the expected heights and so fails the check
        // instead of dereferencing an empty hit.
        return hit ? 10.0f - hit->distance : -1.0f;
    };
    Step();
    for (int i = 0; i < 4; ++i)
        ASSERT_NEAR(top(i * 3.0f), 0.5f, 1e-3f) << i;

    // Boxes grow about their centres: height 3 puts the top at 1.5, height 2 puts it at 1.0. The
    // untouched ones stay at 0.5.
    boxes[1]->GetComponent<BoxCollider>()->Size = {1, 3, 1};
    boxes[3]->GetComponent<BoxCollider>()->Size = {1, 2, 1};
    Box("Late", {12, 0, 0});
    Step();
    EXPECT_NEAR(top(0.0f), 0.5f, 1e-3f);
    EXPECT_NEAR(top(3.0f), 1.5f, 1e-3f);
    EXPECT_NEAR(top(6.0f), 0.5f, 1e-3f);
    EXPECT_NEAR(top(9.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(top(12.0f), 0.5f, 1e-3f);

    // Going back to the size the other boxes still have must not disturb box 3, which keeps its
    // top at 1.0.
    boxes[1]->GetComponent<BoxCollider>()->Size = Vec3(1.0f);
    Step();
    EXPECT_NEAR(top(3.0f), 0.5f, 1e-3f);
    EXPECT_NEAR(top(9.0f), 1.0f, 1e-3f);
}

TEST_F(QueryTest, AHitSaysWhereWhatAndHowFar) {
    Object* near = Box("Near", {3, 0, 0});
    // The direction has length 2 on purpose: distance must come back in world units, 2.5, not as a
    // multiple of the direction, 1.25. The offset start shows in the hit point's y.
    std::optional<RaycastHit> hit = Physics().Raycast({0, 0.2f, 0.1f}, {2, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near->GetComponent<BoxCollider>());
    EXPECT_EQ(hit->body, nullptr);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 2.5f, 1e-3f);
    EXPECT_NEAR(hit->point.y, 0.2f, 1e-4f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);

    EXPECT_FALSE(Physics().Raycast(Vec3(0.0f), Vec3(0.0f)));  // no direction
    // The ray starts at the box's centre and ends at 0.4, short of the top face at 0.5, so
    // starting inside a collider does not count as a hit.
    EXPECT_FALSE(Physics().Raycast({3, 0, 0}, kUp, 0.4f));    // from inside, out of it
    EXPECT_FALSE(Physics().Raycast(Vec3(0.0f), -kRight));
}

// A body made of a collider on its object, one off-centre on the same object and
// one on a child: hits name the collider's object and the body.
TEST_F(QueryTest, CollidersOfABodyReportTheBody) {
    Object* crate = Box("Crate", {0, 0, 10});
    RigidBody* body = Dynamic(crate, false);
    auto* side = crate->AddComponent<BoxCollider>();
    // An offset in the object's own space: with the crate at z = 10 this box is centred on z = 13,
    // clear of the first one.
    side->Center = {0, 0, 3};
    Object* lid = Box("Lid", Vec3(0.0f), {1, 0.2f, 1});
    lid->SetParent(crate);
    // Set after parenting, so it is relative to the crate and the lid ends up at (0, 2, 10).
    lid->transform.SetLocalPosition({0, 2, 0});
    Object* scaled = Box("Scaled", {0, 0, 20});
    // Doubled, the box reaches 1 from its centre. The ray at y = 0.9 would pass over an unscaled
    // box, and the hit comes at 5 - 1 = 4.
    scaled->transform.SetLocalScale(Vec3(2.0f));

    struct Case {
        Vec3 origin;
        const char* object;
        Collider* collider;
        RigidBody* body;
        float distance;
    };
    // Both crate rows name the same object, so only the collider pointer tells the centred box
    // from the offset one. Scaled has no body and must report null.
    std::vector<Case> cases{
        {{-5, 0, 10}, "Crate", crate->GetComponent<BoxCollider>(), body, 4.5f},
        {{-5, 0, 13}, "Crate", side, body, 4.5f},
        {{-5, 2, 10}, "Lid", lid->GetComponent<BoxCollider>(), body, 4.5f},
        {{-5, 0.9f, 20}, "Scaled", scaled->GetComponent<BoxCollider>(), nullptr, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        std::optional<RaycastHit> hit = Physics().Raycast(c.origin, kRight);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->Name(), c.object);
        EXPECT_EQ(hit->collider, c.collider);
        EXPECT_EQ(hit->body, c.body);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    }
    EXPECT_EQ(lid->GetComponent<BoxCollider>()->AttachedBody(), body);
}

TEST_F(QueryTest, ShapesHaveTheirSizesScalesAndCentres) {
    struct Case {
        const char* what;
        Vec3 origin;
        Vec3 direction;
        float distance;
    };
    // Height is the whole length, caps included, and Axis 0, 1, 2 means x, y, z. Upright, 3 high,
    // has its tip 1.5 above its centre, so a ray from 5 above travels 3.5.
    auto capsule = [&](const char* name, Vec3 at, int axis, float height, Vec3 scale) {
        Object* object = Make(name);
        object->transform.SetPosition(at);
        object->transform.SetLocalScale(scale);
        auto* shape = object->AddComponent<CapsuleCollider>();
        shape->Radius = 0.5f;
        shape->Height = height;
        shape->Axis = axis;
    };
    capsule("Upright", {0, 0, 30}, 1, 3.0f, Vec3(1.0f));
    capsule("Lying", {0, 0, 40}, 0, 3.0f, Vec3(1.0f));
    // Scale 2 along its own axis turns length 2 into 4, so the near tip is at z = 48 and the ray
    // from 45 travels 3. The radius across stays 0.5.
    capsule("Stretched", {0, 0, 50}, 2, 2.0f, {1, 1, 2});
    // Its caps alone need 2 x 0.5 = 1, so the height of 0.5 gives way and the tip is one radius
    // above the centre.
    capsule("Stubby", {0, 0, 70}, 1, 0.5f, Vec3(1.0f));  // shorter than its two caps
    Sphere("Raised", {0, 0, 60})->GetComponent<SphereCollider>()->Center = {0, 1, 0};
    std::vector<Case> cases{
        {"capsule across", {-5, 0, 30}, kRight, 4.5f},
        {"capsule along y, to its tip", {0, 5, 30}, -kUp, 3.5f},
        {"capsule along x", {-5, 0, 40}, kRight, 3.5f},
        {"scaled capsule along z", {0, 0, 45}, kForward, 3.0f},
        {"scaled capsule across", {-5, 0, 50}, kRight, 4.5f},
        {"sphere by its centre", {-5, 1, 60}, kRight, 4.5f},
        {"a capsule no longer than its caps is a sphere", {0, 5, 70}, -kUp, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<RaycastHit> hit = Physics().Raycast(c.origin, c.direction, 10.0f);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, c.distance, 5e-4f);
    }
    // Centred at y = 1 with radius 0.5, the sphere ends at y = 0.5, above this ray; it would be
    // hit if Center were ignored.
    EXPECT_FALSE(Physics().Raycast({-5, 0, 60}, kRight, 10.0f));  // the sphere sits higher
}

// No step is taken anywhere here, so each ray cast has to pick up the changes to the transform and
// the active state by itself.
TEST_F(QueryTest, RaysSeeMovedCollidersWithoutAStep) {
    Object* wall = Box("Wall", {3, 0, 0});
    ASSERT_TRUE(Physics().Raycast(Vec3(0.0f), kRight));
    wall->transform.SetPosition({3, 5, 0});
    EXPECT_FALSE(Physics().Raycast(Vec3(0.0f), kRight));
    wall->SetActive(false);
    // Aimed at the wall's new place, so the miss comes from the wall being inactive and not from
    // its move.
    EXPECT_FALSE(Physics().Raycast({0, 5, 0}, kRight));
    wall->SetActive(true);
    EXPECT_TRUE(Physics().Raycast({0, 5, 0}, kRight));
}

TEST_F(QueryTest, LayerNamesGiveIndicesAndMasks) {
    PhysicsWorld& physics = Physics();
    EXPECT_EQ(physics.LayerIndex("Player"), kPlayer);
    EXPECT_EQ(physics.LayerIndex("Nobody"), -1);
    EXPECT_EQ(physics.LayerIndex(""), -1);
    EXPECT_EQ(physics.LayerName(kEnemy), "Enemy");
    EXPECT_EQ(physics.LayerMask({"Enemy", "Player"}), (1u << kEnemy) | (1u << kPlayer));
    // An unknown name adds no bit and leaves the known ones in place. Its index of -1 must not be
    // used as a shift count; the name is logged instead.
    EXPECT_EQ(physics.LayerMask({"Enemy", "Typo"}), 1u << kEnemy);
    EXPECT_THAT(LogLines(), testing::Contains(testing::HasSubstr("\"Typo\"")));
}

// Two separate lanes, z = 0 for the solid block and z = 5 for the trigger zone, show contacts and
// triggers under one layer setting. Only the block and the zone record, so no line starts with a
// ball's name.
class CollisionMatrixTest : public PhysicsTest {
  protected:
    // A ball rolling into a block, and a ball moving into a trigger zone.
    void Build(int ball_layer, int block_layer) {
        Physics().SetGravity(Vec3(0.0f));
        Object* block = Box("Block", {2, 0, 0});
        block->SetLayer(block_layer);
        Listen(block);
        Object* zone = Box("Zone", {2, 0, 5});
        zone->GetComponent<BoxCollider>()->IsTrigger = true;
        zone->SetLayer(block_layer);
        Listen(zone);
        for (float z : {0.0f, 5.0f}) {
            // The order matters to the tests: balls_[0] is Ball, heading for the block, and
            // balls_[1] is Visitor, heading for the zone.
            Object* ball = Sphere(z == 0.0f ? "Ball" : "Visitor", {0, 0, z}, 0.4f);
            ball->SetLayer(ball_layer);
            Dynamic(ball, false);
            balls_.push_back(ball);
        }
    }
    void Launch() {
        for (Object* ball : balls_)
            ball->GetComponent<RigidBody>()->SetVelocity({5, 0, 0});
        Steps(20);  // two metres: the visitor is inside the zone, the ball past the block
    }
    std::vector<Object*> balls_;
};

TEST_F(CollisionMatrixTest, LayersThatDoNotCollideNeitherTouchNorTrigger) {
    Physics().SetLayersCollide(kEnemy, kPlayer, false);
    // Asked with the layers swapped, since the setting has to hold both ways round.
    EXPECT_FALSE(Physics().LayersCollide(kPlayer, kEnemy));
    EXPECT_TRUE(Physics().LayersCollide(kPlayer, kPlayer));
    Build(kPlayer, kEnemy);
    Launch();
    EXPECT_TRUE(Lines().empty());
    // A ball of radius 0.4 stopped by the block's face at x = 1.5 would have its centre near 1.1,
    // so passing 1.5 means it was not blocked.
    EXPECT_GT(balls_[0]->transform.Position().x, 1.5f);  // went through the block
}

TEST_F(CollisionMatrixTest, ChangingTheMatrixAppliesToPairsAlreadyOverlapping) {
    Build(kPlayer, kEnemy);
    // Visitor is placed, not launched, and then rests in the zone. The exit and the second entry
    // can therefore come only from the matrix changes.
    balls_[1]->transform.SetPosition({2, 0, 5});  // inside the zone
    Steps(2);
    EXPECT_THAT(Lines(), ElementsAreArray({"Zone:enter:Visitor"}));
    physics_testing::Log().clear();
    Physics().SetLayersCollide(kEnemy, kPlayer, false);
    Steps(2);
    EXPECT_THAT(Lines(), ElementsAreArray({"Zone:exit:Visitor"}));
    physics_testing::Log().clear();
    Physics().SetLayersCollide(kEnemy, kPlayer, true);
    Steps(2);
    EXPECT_THAT(Lines(), ElementsAreArray({"Zone:enter:Visitor"}));
}

TEST_F(CollisionMatrixTest, AnObjectChangingLayerIsFilteredAgain) {
    Physics().SetLayersCollide(kEnemy, kPlayer, false);
    Build(kPlayer, kPlayer);
    // One step lets the simulation take the ball in on its first layer, where it does collide with
    // the block. The change below then has to replace a filter already in use.
    Steps(1);
    balls_[0]->SetLayer(kEnemy);
    Launch();
    // Visitor kept its layer and still enters. A Block:contact:Ball line here would mean that Ball
    // was still filtered by its old layer.
    EXPECT_THAT(Lines(), ElementsAreArray({"Zone:enter:Visitor"}));
    EXPECT_GT(balls_[0]->transform.Position().x, 1.5f);
}

}  // namespace
}  // namespace engine
