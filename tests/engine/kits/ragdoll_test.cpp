// The ragdoll's modes: connected to the animation (kinematic parts), limp (simulated
// parts held by their joints, keeping the velocities they had) and left again
// (kinematic, back in their pose, moving with the root).

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/core/object.hpp"
#include "engine/data/operations.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/kits/ragdoll.hpp"
#include "engine/kits/register.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "headless_world.hpp"

namespace engine {
namespace {

constexpr float kPi = 3.14159265f;

// Moves its object at a constant velocity and turns it at a constant rate, as an
// animation would, until switched off.
class Mover : public Component {
  public:
    Vec3 velocity{0.0f};
    Vec3 spin_degrees{0.0f};  // per second, world axes

  protected:
    void OnFrame() override {
        float seconds = GetObject().GetWorld().GetTime().DeltaTime();
        GetTransform().SetPosition(GetTransform().Position() + velocity * seconds);
        float rate = glm::length(spin_degrees);
        if (rate > 0.0f)
            GetTransform().SetRotation(AngleAxis(rate * seconds, spin_degrees / rate) *
                                       GetTransform().Rotation());
    }
};

struct Rig {
    Object* root = nullptr;
    Object* torso = nullptr;
    Object* head = nullptr;
    Object* arm = nullptr;
    Object* leg = nullptr;
    std::vector<Object*> Parts() const { return {torso, head, arm, leg}; }
};

class RagdollTest : public testing_support::HeadlessWorld {
  protected:
    RagdollTest() { RegisterKitTypes(registry_); }

    PhysicsWorld& Physics() { return World().System<PhysicsWorld>(); }

    Object* Part(const std::string& name, Object* parent, Vec3 local, Vec3 size, Object* joined_to,
                 Vec3 anchor) {
        Object* part = Make(name, parent);
        part->transform.SetLocalPosition(local);
        part->AddComponent<BoxCollider>()->Size = size;
        part->AddComponent<RigidBody>();
        if (joined_to) {
            auto* joint = part->AddComponent<CharacterJoint>();
            joint->ConnectedBody = joined_to->GetComponent<RigidBody>();
            joint->Anchor = anchor;
        }
        return part;
    }

    // A standing character: torso, head and an arm on the torso, a leg on the root;
    // the leg hangs from the torso by its joint.
    Rig MakeRig(Vec3 at = Vec3(0.0f)) {
        Rig rig;
        rig.root = Make("Enemy");
        rig.root->transform.SetPosition(at);
        rig.torso = Part("Torso", rig.root, {0, 1.2f, 0}, {0.4f, 0.6f, 0.25f}, nullptr, {});
        rig.head = Part("Head", rig.torso, {0, 0.45f, 0}, Vec3(0.25f), rig.torso, {0, -0.15f, 0});
        rig.arm = Part("Arm", rig.torso, {0.35f, 0.05f, 0}, {0.12f, 0.5f, 0.12f}, rig.torso,
                       {0, 0.25f, 0});
        rig.leg =
            Part("Leg", rig.root, {0.1f, 0.45f, 0}, {0.15f, 0.8f, 0.15f}, rig.torso, {0, 0.42f, 0});
        return rig;
    }

    TypeRegistry registry_;

    static bool AllKinematic(const Rig& rig, bool kinematic) {
        for (Object* part : rig.Parts())
            if (part->GetComponent<RigidBody>()->IsKinematic != kinematic) return false;
        return true;
    }
};

TEST_F(RagdollTest, FindsTheBodiesBelowTheRootButNotTheRootsOwn) {
    Rig rig = MakeRig();
    rig.root->AddComponent<RigidBody>()->IsKinematic = true;
    auto* ragdoll = rig.root->AddComponent<Ragdoll>();
    EXPECT_EQ(ragdoll->Bodies().size(), 4u);
    EXPECT_EQ(ragdoll->Joints().size(), 3u);

    // Named parts replace the search.
    ragdoll->Parts = {rig.arm->GetComponent<RigidBody>(), rig.leg->GetComponent<RigidBody>()};
    EXPECT_THAT(ragdoll->Bodies(), testing::ElementsAre(rig.arm->GetComponent<RigidBody>(),
                                                        rig.leg->GetComponent<RigidBody>()));
    EXPECT_EQ(ragdoll->Joints().size(), 2u);
}

// Each sequence of operations, called by name as content calls them, leaves the
// parts in one mode; the physics shows it: limp parts fall and their joints act,
// connected parts stay where the rig puts them.
TEST_F(RagdollTest, EachTransitionLeavesThePartsInItsMode) {
    struct Case {
        std::vector<const char*> operations;
        bool limp;
    };
    std::vector<Case> cases{
        {{}, false},
        {{"Disconnect"}, true},
        {{"EnterRagdollMode"}, true},
        {{"LeaveRagdollMode"}, false},
        {{"Disconnect", "EnterRagdollMode"}, true},
        {{"Disconnect", "LeaveRagdollMode"}, false},
        {{"Disconnect", "LeaveRagdollMode", "EnterRagdollMode"}, true},
        {{"Disconnect", "LeaveRagdollMode", "LeaveRagdollMode"}, false},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        std::string label;
        for (const char* operation : c.operations)
            label += std::string(operation) + " ";
        SCOPED_TRACE(label);
        Rig rig = MakeRig({x += 10.0f, 0, 0});
        auto* ragdoll = rig.root->AddComponent<Ragdoll>();
        Step(3);
        for (const char* operation : c.operations) {
            EXPECT_EQ(InvokeOperation(*rig.root, operation, nullptr, registry_), 1);
            Step(3);
        }
        std::size_t joints_before = Physics().JointCount();
        float torso_y = rig.torso->transform.Position().y;
        Step(20);
        EXPECT_EQ(ragdoll->IsRagdoll(), c.limp);
        EXPECT_TRUE(AllKinematic(rig, !c.limp));
        if (c.limp) {
            EXPECT_LT(rig.torso->transform.Position().y, torso_y - 0.1f);
            EXPECT_EQ(joints_before, 3u);
        } else {
            EXPECT_FLOAT_EQ(rig.torso->transform.Position().y, 1.2f);
            EXPECT_EQ(joints_before, 0u);
        }
        World().Destroy(rig.root);
        Step();
    }
}

// Names what each part touched, once per other object.
class TouchList : public Component {
  public:
    std::vector<std::string> touched;

  protected:
    void OnContact(const Contact& contact) override {
        touched.push_back(contact.other_collider->GetObject().Name());
    }
};

// The rig is one character: limp parts that overlap never touch one another,
// while each still lands on the floor.
TEST_F(RagdollTest, LimpPartsTouchTheFloorButNeverEachOther) {
    Object* floor = Make("Floor");
    floor->transform.SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->Size = {20, 1, 20};
    Rig rig = MakeRig();
    rig.arm->transform.SetLocalPosition({0.15f, 0.05f, 0});  // half inside the torso
    auto* ragdoll = rig.root->AddComponent<Ragdoll>();
    std::vector<TouchList*> lists;
    for (Object* part : rig.Parts())
        lists.push_back(part->AddComponent<TouchList>());
    Step(2);
    ragdoll->Disconnect();
    Step(120);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(rig.Parts()[i]->Name());
        for (const std::string& other : lists[i]->touched)
            EXPECT_EQ(other, "Floor");
    }
    EXPECT_FALSE(lists[0]->touched.empty());  // the torso lands
}

// Going limp keeps the motion the animation gave the parts over the last frame.
TEST_F(RagdollTest, DisconnectKeepsTheVelocitiesOfTheAnimatedParts) {
    struct Case {
        const char* what;
        Vec3 root_velocity;
        Vec3 arm_spin_degrees;
    };
    std::vector<Case> cases{
        {"standing still", Vec3(0.0f), Vec3(0.0f)},
        {"running", {3.0f, 0, 1.5f}, Vec3(0.0f)},
        {"swinging an arm", Vec3(0.0f), {0, 0, 90.0f}},
        {"running and swinging", {0, 0, -4.0f}, {-120.0f, 0, 0}},
    };
    Physics().SetGravity(Vec3(0.0f));
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig = MakeRig({x += 10.0f, 0, 0});
        auto* root_mover = rig.root->AddComponent<Mover>();
        root_mover->velocity = c.root_velocity;
        auto* arm_mover = rig.arm->AddComponent<Mover>();
        arm_mover->spin_degrees = c.arm_spin_degrees;
        auto* ragdoll = rig.root->AddComponent<Ragdoll>();
        Step(10);
        root_mover->SetEnabled(false);
        arm_mover->SetEnabled(false);
        ragdoll->Disconnect();

        Vec3 torso = rig.torso->GetComponent<RigidBody>()->Velocity();
        Vec3 arm = rig.arm->GetComponent<RigidBody>()->AngularVelocity();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(torso[axis], c.root_velocity[axis], 1e-3f);
            EXPECT_NEAR(arm[axis], c.arm_spin_degrees[axis] * kPi / 180.0f, 1e-3f);
        }
        // The whole body carries on (no gravity here): the torso moves as it moved.
        Vec3 start = rig.torso->transform.Position();
        Step(6);
        Vec3 travelled = (rig.torso->transform.Position() - start) / 0.1f;
        EXPECT_NEAR(glm::length(travelled - c.root_velocity), 0.0f, 0.3f);
        World().Destroy(rig.root);
        Step();
    }
}

// Leaving puts each part back in its pose under the root and gives the parts back
// to the animation; they then move rigidly with the root.
TEST_F(RagdollTest, LeavingPosesThePartsAndMovesThemWithTheRoot) {
    Rig rig = MakeRig();
    auto* animator = rig.root->AddComponent<Animator>();
    auto* legacy = rig.root->AddComponent<LegacyAnimation>();
    legacy->SetEnabled(false);  // switched off by the game: stays off
    auto* ragdoll = rig.root->AddComponent<Ragdoll>();
    std::vector<Vec3> posed;
    for (Object* part : rig.Parts())
        posed.push_back(part->transform.LocalPosition());
    Step(2);
    ragdoll->Disconnect();
    EXPECT_FALSE(animator->Enabled());
    Step(30);
    ASSERT_LT(rig.torso->transform.Position().y, 1.0f);  // it fell

    ragdoll->LeaveRagdollMode();
    EXPECT_TRUE(animator->Enabled());
    EXPECT_FALSE(legacy->Enabled());
    rig.root->transform.SetPosition({5.0f, 0, 2.0f});
    Step(10);
    for (std::size_t i = 0; i < posed.size(); ++i) {
        Object* part = rig.Parts()[i];
        SCOPED_TRACE(part->Name());
        Vec3 local = part->transform.LocalPosition();
        EXPECT_NEAR(glm::length(local - posed[i]), 0.0f, 1e-5f);
        EXPECT_NEAR(AngleBetween(part->transform.LocalRotation(), kIdentity), 0.0f, 1e-3f);
    }
    EXPECT_NEAR(glm::length(rig.torso->transform.Position() - Vec3(5.0f, 1.2f, 2.0f)), 0.0f, 1e-5f);
    EXPECT_EQ(Physics().JointCount(), 0u);
}

// After a fall and a getting-up, a second fall starts from the new motion, not
// from poses sampled before the first.
TEST_F(RagdollTest, EnteringAgainAfterLeavingEstimatesFromNewPoses) {
    Physics().SetGravity(Vec3(0.0f));
    Rig rig = MakeRig();
    auto* mover = rig.root->AddComponent<Mover>();
    mover->velocity = {0, 0, 5.0f};
    auto* ragdoll = rig.root->AddComponent<Ragdoll>();
    Step(5);
    mover->SetEnabled(false);
    ragdoll->Disconnect();
    Step(5);
    ragdoll->LeaveRagdollMode();
    Step(5);  // standing still now
    ragdoll->EnterRagdollMode();
    EXPECT_NEAR(glm::length(rig.torso->GetComponent<RigidBody>()->Velocity()), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
