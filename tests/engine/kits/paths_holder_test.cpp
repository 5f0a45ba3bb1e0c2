// Paths placed in the scene: local paths move, turn and scale with their holder.

#include "engine/kits/paths_holder.hpp"

#include "paths_fixture.hpp"

namespace kits_test {
namespace {

using engine::BezierPath;
using engine::PathHolder;
using engine::PathSpace;
using engine::Vec3;

// Straight from the origin to `end`, handles at the thirds.
std::shared_ptr<const BezierPath> Straight(Vec3 end, PathSpace space) {
    // Handles at the thirds make the cubic run evenly: the curve reduces to `end * t`, so a
    // quarter of the time is a quarter of the length. The tests rely on this to work out expected
    // points by hand.
    return std::make_shared<const BezierPath>(
        MakePath({{0, 0, 0}, end / 3.0f, end * (2.0f / 3), end}, space));
}

class PathHolderTest : public PathsTest {
  protected:
    PathHolder* Holder(std::shared_ptr<const BezierPath> path, engine::Object* parent = nullptr) {
        auto* holder = Make("Path", parent)->AddComponent<PathHolder>();
        holder->Path = std::move(path);
        return holder;
    }
};

TEST_F(PathHolderTest, ALocalPathIsCarriedByItsObjectsPlacement) {
    PathHolder* holder = Holder(Straight({0, 0, 4}, PathSpace::Local));
    engine::Transform& transform = holder->GetTransform();
    transform.SetPosition({5, 0, 0});
    transform.SetEulerAngles({0, 90, 0});  // forward turns to +x
    // The path is 4 long locally, so the doubled scale makes it 8 in the world. Distances given to
    // the holder are world units, measured after scaling.
    transform.SetLocalScale(Vec3(2));
    EXPECT_NEAR(holder->Length(), 8.0f, 1e-4f);
    // 12 lies past the end and is expected to stop there, at x = 5 + 8 = 13.
    for (float d : {0.0f, 1.0f, 5.5f, 8.0f, 12.0f})
        ExpectNear(holder->PointAtDistance(d), {5 + std::min(d, 8.0f), 0, 0});
    ExpectNear(holder->DirectionAtDistance(3), {1, 0, 0});
    // A quarter of 8 is 2, added to the object's x of 5.
    ExpectNear(holder->PointAtTime(0.25f), {7, 0, 0});

    // Moved after it was asked: the next answer follows.
    transform.SetPosition({0, 3, 0});
    // Turn and scale are still in force, so only the origin changes: 2 along +x from (0, 3, 0).
    ExpectNear(holder->PointAtDistance(2), {2, 3, 0});
}

TEST_F(PathHolderTest, ALocalPathFollowsItsHoldersParents) {
    engine::Object* rig = Make("Rig");
    PathHolder* holder = Holder(Straight({0, 0, 4}, PathSpace::Local), rig);
    holder->GetTransform().SetLocalPosition({0, 1, 0});
    ExpectNear(holder->PointAtDistance(4), {0, 1, 4});
    rig->transform.SetPosition({10, 0, 0});
    ExpectNear(holder->PointAtDistance(4), {10, 1, 4});
    // The half turn about y sends the path's +z to -z. The holder's offset (0, 1, 0) lies on that
    // axis, so its height stays 1.
    rig->transform.SetEulerAngles({0, 180, 0});
    ExpectNear(holder->PointAtDistance(4), {10, 1, -4});
}

TEST_F(PathHolderTest, UnevenScaleStretchesOnlyTheScaledAxis) {
    // The slanted case is 5 long locally and ends at (6, 0, 4) in the world, so no single factor
    // applied to the local length would give the right answer for all three.
    const struct {
        Vec3 end;
        float world_length;
    } cases[] = {{{3, 0, 0}, 6}, {{0, 0, 3}, 3}, {{3, 0, 4}, 7.2111025f}};  // sqrt(36 + 16)
    for (const auto& c : cases) {
        PathHolder* holder = Holder(Straight(c.end, PathSpace::Local));
        holder->GetTransform().SetLocalScale({2, 1, 1});
        EXPECT_NEAR(holder->Length(), c.world_length, 1e-4f);
        ExpectNear(holder->PointAtTime(1), c.end * Vec3(2, 1, 1));
    }
}

TEST_F(PathHolderTest, AWorldPathStaysWhereItIsWrittenAndNoPathIsEmpty) {
    auto path = Straight({0, 0, 4}, PathSpace::World);
    PathHolder* holder = Holder(path);
    holder->GetTransform().SetPosition({5, 5, 5});
    holder->GetTransform().SetLocalScale(Vec3(3));
    // Comparing addresses checks that a world path is handed out as it is, not as a transformed
    // copy.
    EXPECT_EQ(&holder->WorldPath(), path.get());
    ExpectNear(holder->PointAtDistance(2), {0, 0, 2});

    // The holder has already answered for a path here, so this also checks that nothing of the old
    // one lingers once it is cleared.
    holder->Path = nullptr;
    EXPECT_EQ(holder->Length(), 0.0f);
    EXPECT_TRUE(holder->WorldPath().Empty());
}

TEST_F(PathHolderTest, EachCopyOfATemplateFollowsItsOwnPlacement) {
    auto source = World().CreateTemplate("Jump");
    auto* holder = source->Root().AddComponent<PathHolder>();
    holder->Path = Straight({0, 0, 4}, PathSpace::Local);
    // Asking before instantiating matters: whatever the holder worked out for the template's
    // placement must not show up in the copies' answers.
    ExpectNear(holder->PointAtDistance(4), {0, 0, 4});  // the template's own copy, made first
    engine::Object* a = World().Instantiate(*source, {0, 0, 10}, engine::kIdentity);
    engine::Object* b = World().Instantiate(*source, {7, 0, 0}, engine::kIdentity);
    ExpectNear(a->GetComponent<PathHolder>()->PointAtDistance(4), {0, 0, 14});
    ExpectNear(b->GetComponent<PathHolder>()->PointAtDistance(4), {7, 0, 4});
    // The copies differ in placement only; the path itself is the same shared object.
    EXPECT_EQ(a->GetComponent<PathHolder>()->Path, holder->Path);
}

TEST_F(PathHolderTest, AHolderInASceneFileSharesTheLoadedAsset) {
    Write("paths/arc.json", R"({"format": 1, "type": "BezierPath", "space": "local",
        "points": [[0, 0, 0], [0, 2, 1], [0, 2, 3], [0, 0, 4]]})");
    Write("scenes/s.json", R"({"format": 1, "objects": [
        {"name": "Jump", "position": [1, 0, 0],
         "components": [{"type": "PathHolder", "Path": "paths/arc.json"}]}]})");
    engine::Problems problems;
    engine::Scene scene(World(), "s", "scenes/s.json", -1);
    ASSERT_TRUE(content_->BuildScene(scene, "scenes/s.json", problems))
        << testing::PrintToString(problems.Formatted());
    auto* holder = scene.Find("/Jump")->GetComponent<PathHolder>();
    ASSERT_NE(holder, nullptr);
    // Equal pointers mean that the scene and this later load got one asset, not two equal ones.
    EXPECT_EQ(holder->Path, Load("paths/arc.json", problems));
    ExpectNear(holder->PointAtTime(1), {1, 0, 4});
    // At the middle the cubic weighs its points 1/8, 3/8, 3/8, 1/8, so y is 0.75 * 2 = 1.5. A
    // straight line between the ends would stay at 0.
    EXPECT_GT(holder->PointAtTime(0.5f).y, 1.0f);
}

}  // namespace
}  // namespace kits_test
