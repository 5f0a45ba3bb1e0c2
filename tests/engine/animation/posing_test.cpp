// Posing the parts of a rig: position, rotation (shorter arc), scale and the
// active flag at known times, holding outside the keys; parts missing from a
// rig or destroyed while it plays.

#include <glm/gtc/epsilon.hpp>

#include "animation_fixture.hpp"

namespace animation_test {
namespace {

using engine::Animator;
using engine::FromEuler;
using engine::Quat;
using engine::Vec3;
using testing::SizeIs;

class PosingTest : public AnimationTest {
  protected:
    std::shared_ptr<const engine::AnimationClip> LoadClip(const std::string& relative) {
        engine::Problems problems;
        auto clip = content_->LoadAsset<engine::AnimationClip>(relative, problems);
        EXPECT_TRUE(clip) << testing::PrintToString(problems.Formatted());
        return clip;
    }
};

struct PoseRow {
    float step;  // played before the checks; times accumulate down the table
    float time;
    Vec3 root_position;
    Quat head_rotation;
    Quat arm_rotation;
    Vec3 body_scale;
    bool leg_active;
};

TEST_F(PosingTest, PartsTakeTheInterpolatedValuesAtEachTime) {
    Write("clips/pose.json", R"({"format": 1, "type": "AnimationClip", "length": 2,
        "tracks": [
          {"path": "", "position": [[0, [0, 0, 0]], [1, [2, 4, -2]]]},
          {"path": "Body/Head", "rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
          {"path": "Body/LeftArm", "rotation": [[0, [0, 0, 0]], [1, [0, 270, 0]]]},
          {"path": "Body", "scale": [[0.5, 1], [1.5, [3, 1, 1]]]},
          {"path": "LeftLeg", "active": [[0, true], [0.5, false], [1.5, true]]}]})");
    Rig rig = MakeRig();
    rig.right_arm->transform.SetLocalPosition({7, 8, 9});  // not animated: left alone
    AddAnimator(rig.root, SingleState(LoadClip("clips/pose.json")));

    const Quat head_quarter = engine::Nlerp(engine::kIdentity, FromEuler({0, 90, 0}), 0.25f);
    const Quat arm_quarter = engine::Nlerp(engine::kIdentity, FromEuler({0, -90, 0}), 0.25f);
    const PoseRow rows[] = {
        // Before the first scale key the scale holds it; active steps at its keys.
        {0.25f, 0.25f, {0.5f, 1, -0.5f}, head_quarter, arm_quarter, {1, 1, 1}, true},
        // Midway: 270 degrees about y is reached the short way, through -45.
        {0.25f, 0.5f, {1, 2, -1}, FromEuler({0, 45, 0}), FromEuler({0, -45, 0}), {1, 1, 1}, false},
        {0.5f, 1.0f, {2, 4, -2}, FromEuler({0, 90, 0}), FromEuler({0, 270, 0}), {2, 1, 1}, false},
        // Past the last keys each property holds its last value.
        {0.5f, 1.5f, {2, 4, -2}, FromEuler({0, 90, 0}), FromEuler({0, 270, 0}), {3, 1, 1}, true},
        // A clamped clip holds its end pose.
        {1.5f, 2.0f, {2, 4, -2}, FromEuler({0, 90, 0}), FromEuler({0, 270, 0}), {3, 1, 1}, true},
    };
    for (const PoseRow& row : rows) {
        Animate(row.step);
        SCOPED_TRACE("at " + std::to_string(row.time) + " s");
        EXPECT_TRUE(glm::all(
            glm::epsilonEqual(rig.root->transform.LocalPosition(), row.root_position, 1e-5f)));
        EXPECT_LT(engine::AngleBetween(rig.head->transform.LocalRotation(), row.head_rotation),
                  0.01f);
        EXPECT_LT(engine::AngleBetween(rig.left_arm->transform.LocalRotation(), row.arm_rotation),
                  0.01f);
        EXPECT_TRUE(
            glm::all(glm::epsilonEqual(rig.body->transform.LocalScale(), row.body_scale, 1e-5f)));
        EXPECT_EQ(rig.left_leg->ActiveSelf(), row.leg_active);
        EXPECT_EQ(rig.right_arm->transform.LocalPosition(), Vec3(7, 8, 9));
    }
}

TEST_F(PosingTest, AMissingPartIsLoggedOnceAndTheOtherPartsStillMove) {
    Write("clips/tail.json", R"({"format": 1, "type": "AnimationClip", "length": 1,
        "tracks": [{"path": "Body/Tail", "rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
                   {"path": "Body/Head", "position": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]})");
    auto clip = LoadClip("clips/tail.json");
    Rig first = MakeRig("First");
    Rig second = MakeRig("Second");
    AddAnimator(first.root, SingleState(clip));
    AddAnimator(second.root, SingleState(clip));
    Animate(0.5f);
    Animate(0.25f);
    EXPECT_FLOAT_EQ(first.head->transform.LocalPosition().y, 0.75f);
    EXPECT_FLOAT_EQ(second.head->transform.LocalPosition().y, 0.75f);
    EXPECT_THAT(WarningsContaining("Body/Tail"), SizeIs(1));
    EXPECT_THAT(WarningsContaining("\"/First\" has no part \"Body/Tail\""), SizeIs(1));
}

TEST_F(PosingTest, APartDestroyedWhilePlayingIsSkipped) {
    Write("clips/both.json", R"({"format": 1, "type": "AnimationClip", "length": 1,
        "tracks": [{"path": "Body/Head", "position": [[0, [0, 0, 0]], [1, [0, 1, 0]]]},
                   {"path": "Body", "position": [[0, [0, 0, 0]], [1, [0, 2, 0]]]}]})");
    Rig rig = MakeRig();
    AddAnimator(rig.root, SingleState(LoadClip("clips/both.json")));
    Animate(0.25f);
    World().Destroy(rig.head);  // a cut-off head
    Step();
    Animate(0.25f);
    EXPECT_EQ(rig.body->FindChild("Head"), nullptr);
    EXPECT_GT(rig.body->transform.LocalPosition().y, 0.5f);
}

}  // namespace
}  // namespace animation_test
