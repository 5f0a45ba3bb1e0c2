// Joints added at run time: ball and socket limits, fixed joints, breaking, and
// joints whose bodies leave and come back.

#include <gmock/gmock.h>

#include <cmath>

#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::PhysicsTest;

class JointTest : public PhysicsTest {
  protected:
    JointTest() { UseFrameSeconds(0.02); }

    // A kinematic root at the origin and a 1 m limb along +x hanging from it by a
    // character joint at the origin.
    CharacterJoint* Limb(bool gravity = false) {
        root_ = Box("Root", Vec3(0.0f), Vec3(0.2f));
        Kinematic(root_);
        limb_ = Box("Limb", {0.6f, 0, 0}, {1.0f, 0.2f, 0.2f});
        Dynamic(limb_, gravity)->AngularDrag = 0.0f;
        auto* joint = limb_->AddComponent<CharacterJoint>();
        joint->ConnectedBody = root_->GetComponent<RigidBody>();
        joint->Anchor = {-0.6f, 0, 0};
        return joint;
    }

    Quat Relative() const {
        return glm::inverse(root_->transform.Rotation()) * limb_->transform.Rotation();
    }
    // Degrees between the limb's axis and the root's x axis, in the plane normal to `about`.
    float Swing(Vec3 about) const {
        Vec3 axis = Relative() * kRight;
        axis -= about * glm::dot(axis, about);
        return glm::degrees(
            std::atan2(glm::dot(glm::cross(kRight, axis), about), glm::dot(axis, kRight)));
    }
    float Twist() const {
        Quat q = Relative();
        return glm::degrees(2.0f * std::atan2(q.x, q.w));
    }
    Vec3 AnchorError() const { return limb_->transform.TransformPoint({-0.6f, 0, 0}); }

    Object* root_ = nullptr;
    Object* limb_ = nullptr;
};

// Spun hard against each limit, the limb stops near it (the limits are soft).
TEST_F(JointTest, CharacterJointLimitsHold) {
    struct Case {
        const char* what;
        Vec3 spin;    // radians per second, world axes
        float limit;  // degrees, signed: the side it is pushed to
        int measure;  // 0 swing about y, 1 swing about z, 2 twist
    };
    std::vector<Case> cases{
        {"swing 1 about the swing axis (y)", {0, 5, 0}, 30, 0},
        {"swing 1, other way", {0, -5, 0}, -30, 0},
        {"swing 2 about z", {0, 0, 5}, 20, 1},
        {"swing 2, other way", {0, 0, -5}, -20, 1},
        {"high twist", {5, 0, 0}, 40, 2},
        {"low twist", {-5, 0, 0}, -10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseFrameSeconds(0.02);
        Physics().SetGravity(Vec3(0.0f));
        CharacterJoint* joint = Limb();
        joint->Swing1Limit = 30;
        joint->Swing2Limit = 20;
        joint->LowTwistLimit = -10;
        joint->HighTwistLimit = 40;
        Steps(1);
        ASSERT_EQ(Physics().JointCount(), 1u);
        limb_->GetComponent<RigidBody>()->SetAngularVelocity(c.spin);
        float side = c.limit > 0.0f ? 1.0f : -1.0f;
        float farthest = 0.0f;  // degrees towards the limit
        float anchor_error = 0.0f;
        for (int step = 0; step < 100; ++step) {
            Steps(1);
            float angle = c.measure == 0 ? Swing(kUp) : c.measure == 1 ? Swing(kForward) : Twist();
            farthest = std::max(farthest, angle * side);
            anchor_error = std::max(anchor_error, glm::length(AnchorError()));
        }
        EXPECT_GT(farthest, std::fabs(c.limit) * 0.9f);  // the spin reached the limit
        // and was stopped there: the limits are soft, by a few degrees at this speed
        EXPECT_LT(farthest, std::fabs(c.limit) + 3.0f);
        EXPECT_LT(anchor_error, 0.05f);
    }
}

TEST_F(JointTest, AJointToTheWorldHoldsItsAnchorUnderGravity) {
    Object* lamp = Box("Lamp", {0, -1, 0}, {0.3f, 0.3f, 0.3f});
    Dynamic(lamp);
    lamp->AddComponent<CharacterJoint>()->Anchor = {0, 1, 0};
    lamp->GetComponent<RigidBody>()->SetVelocity({3, 0, 0});
    Steps(100);
    EXPECT_LT(glm::length(lamp->transform.TransformPoint({0, 1, 0})), 0.05f);
    EXPECT_LT(lamp->transform.Position().y, 0.0f);
}

TEST_F(JointTest, AFixedJointCarriesItsBodyAlong) {
    Object* hook = Box("Hook", {0, 5, 0}, Vec3(0.2f));
    Kinematic(hook);
    Object* cargo = Box("Cargo", {0, 4, 0.5f});
    Dynamic(cargo)->Mass = 5.0f;
    cargo->AddComponent<FixedJoint>()->ConnectedBody = hook->GetComponent<RigidBody>();
    Steps(1);
    for (int step = 0; step < 100; ++step) {
        hook->transform.SetPosition({step * 0.02f, 5, 0});
        hook->transform.SetRotation(AngleAxis(step * 0.5f, kUp));
        Steps(1);
    }
    Vec3 expected = hook->transform.TransformPoint({0, -1, 0.5f});
    EXPECT_LT(glm::length(cargo->transform.Position() - expected), 0.05f);
    EXPECT_LT(AngleBetween(cargo->transform.Rotation(), hook->transform.Rotation()), 2.0f);
}

TEST_F(JointTest, JointsBreakPastTheirBreakForce) {
    struct Case {
        float break_force;  // newtons; the cargo weighs about 98 N
        bool breaks;
    };
    std::vector<Case> cases{{10.0f, true}, {1e6f, false}, {PhysicsWorld::kUnlimited, false}};
    std::vector<FixedJoint*> joints;
    std::vector<Object*> cargos;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Object* cargo = Box("Cargo", {i * 3.0f, 5, 0});
        Dynamic(cargo)->Mass = 10.0f;
        joints.push_back(cargo->AddComponent<FixedJoint>());
        joints.back()->BreakForce = cases[i].break_force;
        cargos.push_back(cargo);
    }
    Steps(30);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].break_force);
        EXPECT_EQ(joints[i]->IsBroken(), cases[i].breaks);
        EXPECT_EQ(cargos[i]->transform.Position().y < 4.5f, cases[i].breaks);
    }
    EXPECT_EQ(Physics().JointCount(), 2u);
    joints[0]->SetEnabled(false);  // enabling again mends it where it now is
    joints[0]->SetEnabled(true);
    EXPECT_FALSE(joints[0]->IsBroken());
}

TEST_F(JointTest, AJointWaitsForItsConnectedBodyToComeBack) {
    Limb(true);
    Steps(1);
    EXPECT_EQ(Physics().JointCount(), 1u);
    root_->SetActive(false);
    EXPECT_EQ(Physics().JointCount(), 0u);
    Steps(20);  // the limb falls freely meanwhile
    EXPECT_LT(limb_->transform.Position().y, -0.1f);
    root_->transform.SetPosition(limb_->transform.TransformPoint({-0.6f, 0, 0}));
    root_->SetActive(true);
    Steps(1);
    EXPECT_EQ(Physics().JointCount(), 1u);
    Vec3 root_position = root_->transform.Position();
    Steps(30);
    EXPECT_LT(glm::length(limb_->transform.TransformPoint({-0.6f, 0, 0}) - root_position), 0.05f);
}

TEST_F(JointTest, AJointWithoutABodyOnItsObjectSaysSo) {
    Object* loose = Box("Loose", Vec3(0.0f));
    loose->AddComponent<FixedJoint>();
    Steps(3);
    EXPECT_EQ(Physics().JointCount(), 0u);
    EXPECT_THAT(LogLines(), testing::Contains(testing::HasSubstr("needs an enabled RigidBody")));
}

}  // namespace
}  // namespace engine
