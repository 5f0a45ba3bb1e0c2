// A kinematic arrow moved by its transform at 60 m/s, 60 frames a second, crosses
// 0.2 m thick targets between two steps; the entry must still be reported.

#include <gmock/gmock.h>

#include <cmath>

#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::Heard;
using physics_testing::Log;
using physics_testing::PhysicsTest;

constexpr float kArrowSpeed = 60.0f;  // metres per second
constexpr float kTargetThickness = 0.2f;
constexpr float kArrowLength = 0.05f;
constexpr int kLanes = 24;  // starting offsets across more than one step's travel

// Flies along +x by setting its transform every frame; remembers where it stood
// at each fixed step (where the simulation sees it).
class Arrow : public Component {
  public:
    std::vector<float> step_positions;

  protected:
    void OnFrame() override {
        float seconds = GetObject().GetWorld().GetTime().DeltaTime();
        GetTransform().SetPosition(GetTransform().Position() + Vec3(kArrowSpeed * seconds, 0, 0));
    }
    void OnFixedStep() override { step_positions.push_back(GetTransform().Position().x); }
};

// Which side is the trigger, and what kind of thing the target is.
enum class Crossing {
    SolidArrowThroughStaticTrigger,
    TriggerArrowThroughStaticLimb,
    SolidArrowThroughKinematicTrigger,
    TriggerArrowThroughKinematicLimb,
};

struct SweepCase {
    Crossing crossing;
    const char* name;
};

void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << c.name;
}

class TriggerSweepTest : public PhysicsTest, public testing::WithParamInterface<SweepCase> {
  protected:
    float TargetX(int lane) const { return 10.0f + lane * 0.05f; }

    void BuildLane(int lane, Crossing setup) {
        bool arrow_is_trigger = setup == Crossing::TriggerArrowThroughStaticLimb ||
                                setup == Crossing::TriggerArrowThroughKinematicLimb;
        bool target_has_body = setup == Crossing::SolidArrowThroughKinematicTrigger ||
                               setup == Crossing::TriggerArrowThroughKinematicLimb;
        float z = lane * 3.0f;
        Object* target =
            Box("Target " + std::to_string(lane), {TargetX(lane), 0, z}, {kTargetThickness, 1, 1});
        target->GetComponent<BoxCollider>()->IsTrigger = !arrow_is_trigger;
        if (target_has_body) Kinematic(target);
        Listen(target);
        Object* arrow =
            Box("Arrow " + std::to_string(lane), {0, 0, z}, {kArrowLength, 0.05f, 0.05f});
        arrow->GetComponent<BoxCollider>()->IsTrigger = arrow_is_trigger;
        Kinematic(arrow);
        arrow->AddComponent<Arrow>();
        Listen(arrow);
        arrows_.push_back(arrow);
    }

    // The arrow stood inside its target at no step: only a sweep can see the crossing.
    bool NeverInsideAtAStep(int lane) const {
        for (float x : arrows_[lane]->GetComponent<Arrow>()->step_positions)
            if (std::fabs(x - TargetX(lane)) < (kTargetThickness + kArrowLength) * 0.5f)
                return false;
        return true;
    }

    std::vector<Object*> arrows_;
};

std::vector<std::string> LinesOf(const std::string& self) {
    std::vector<std::string> lines;
    for (const Heard& heard : Log())
        if (heard.self == self) lines.push_back(heard.kind + ":" + heard.other);
    return lines;
}

// Each side heard one entry of the other, then one exit.
void ExpectCrossing(const std::string& arrow, const std::string& target) {
    EXPECT_THAT(LinesOf(target), testing::ElementsAre("enter:" + arrow, "exit:" + arrow)) << target;
    EXPECT_THAT(LinesOf(arrow), testing::ElementsAre("enter:" + target, "exit:" + target)) << arrow;
}

TEST_P(TriggerSweepTest, EveryCrossingIsReportedAsAnEntryAndAnExit) {
    Physics().SetGravity(Vec3(0.0f));
    for (int lane = 0; lane < kLanes; ++lane)
        BuildLane(lane, GetParam().crossing);
    Step(30);  // half a second: every arrow is past its target
    int swept_only = 0;
    for (int lane = 0; lane < kLanes; ++lane) {
        ExpectCrossing("Arrow " + std::to_string(lane), "Target " + std::to_string(lane));
        if (NeverInsideAtAStep(lane)) ++swept_only;
    }
    // Most lanes cross between two steps, so this is a test of the sweep.
    EXPECT_GT(swept_only, kLanes / 2);
}

INSTANTIATE_TEST_SUITE_P(
    ArrowsAndTargets, TriggerSweepTest,
    testing::Values(
        SweepCase{Crossing::SolidArrowThroughStaticTrigger, "SolidArrowStaticTrigger"},
        SweepCase{Crossing::TriggerArrowThroughStaticLimb, "TriggerArrowStaticLimb"},
        SweepCase{Crossing::SolidArrowThroughKinematicTrigger, "SolidArrowKinematicTrigger"},
        SweepCase{Crossing::TriggerArrowThroughKinematicLimb, "TriggerArrowKinematicLimb"}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// Continuous dynamic bodies are swept against triggers too: a 150 m/s ball through
// 0.1 m trigger sheets, one per offset across a step's travel.
TEST_F(PhysicsTest, ContinuousBodiesReportTheTriggersTheyFlyThrough) {
    Physics().SetGravity(Vec3(0.0f));
    constexpr int kBalls = 15;
    std::vector<RigidBody*> balls;
    for (int lane = 0; lane < kBalls; ++lane) {
        float z = lane * 3.0f;
        Object* sheet =
            Box("Sheet " + std::to_string(lane), {20.0f + lane * 0.2f, 0, z}, {0.1f, 1, 1});
        sheet->GetComponent<BoxCollider>()->IsTrigger = true;
        Listen(sheet);
        RigidBody* ball = Dynamic(Sphere("Ball", {0, 0, z}, 0.05f), false);
        ball->CollisionDetectionMode = CollisionDetection::Continuous;
        balls.push_back(ball);
    }
    Steps(1);
    for (RigidBody* ball : balls)
        ball->SetVelocity({150, 0, 0});
    Steps(20);
    for (int lane = 0; lane < kBalls; ++lane)
        EXPECT_THAT(LinesOf("Sheet " + std::to_string(lane)),
                    testing::ElementsAre("enter:Ball", "exit:Ball"))
            << "lane " << lane;
}

// The game's arrow against the game's limbs: an arrow is a kinematic body whose
// only collider is a trigger; a limb is a kinematic body with a thin solid
// capsule and a slightly larger trigger, part of an enemy (a character), and
// swaying as the enemy breathes. Arrow and limb triggers never pair (neither is
// on a trigger layer): the limb hears the arrow through its solid collider.
class LimbSweepTest : public PhysicsTest {
  protected:
    // A swaying limb of `enemy` along y at x, thin across the arrow's path.
    Object* MakeLimb(Object* enemy, const std::string& name, float x, float z) {
        Object* limb = Make(name, enemy);
        limb->transform.SetPosition({x, 1, z});
        auto* solid = limb->AddComponent<CapsuleCollider>();
        solid->Radius = 0.05f;
        solid->Height = 0.6f;
        auto* trigger = limb->AddComponent<CapsuleCollider>();
        trigger->Radius = 0.08f;
        trigger->Height = 0.66f;
        trigger->IsTrigger = true;
        Kinematic(limb);
        limb->AddComponent<Sway>();
        Listen(limb);
        return limb;
    }
    Object* MakeArrow(const std::string& name, float z) {
        Object* arrow = Box(name, {0, 1, z}, {kArrowLength, 0.05f, 0.05f});
        arrow->GetComponent<BoxCollider>()->IsTrigger = true;
        Kinematic(arrow);
        arrow->AddComponent<Arrow>();
        Listen(arrow);
        return arrow;
    }

    // Moves up and down by a few centimetres, every frame.
    class Sway : public Component {
      protected:
        void OnFrame() override {
            double now = GetObject().GetWorld().GetTime().Now();
            Vec3 at = GetTransform().Position();
            GetTransform().SetPosition({at.x, 1.0f + 0.03f * std::sin(now * 8.0), at.z});
        }
    };
};

TEST_F(LimbSweepTest, AFastArrowThroughAThinSwayingLimbIsHeardByBoth) {
    Physics().SetGravity(Vec3(0.0f));
    Object* enemy = Make("Enemy");
    for (int lane = 0; lane < kLanes; ++lane) {
        float z = lane * 3.0f;
        MakeLimb(enemy, "Limb " + std::to_string(lane), 10.0f + lane * 0.05f, z);
        MakeArrow("Arrow " + std::to_string(lane), z);
    }
    Physics().AddCharacter(*enemy);
    Step(30);
    for (int lane = 0; lane < kLanes; ++lane)
        ExpectCrossing("Arrow " + std::to_string(lane), "Limb " + std::to_string(lane));
}

// Two limbs 0.3 m apart along the arrow's path, which covers 1.2 m per step: both
// entries come in the same step, in the order the limbs joined the simulation.
TEST_F(LimbSweepTest, AnArrowThroughTwoLimbsOfOneEnemyInOneStepEntersBoth) {
    UseFrameSeconds(0.02);
    Physics().SetGravity(Vec3(0.0f));
    Object* enemy = Make("Enemy");
    MakeLimb(enemy, "Arm", 10.0f, 0.0f);
    MakeLimb(enemy, "Torso", 10.3f, 0.0f);
    Object* arrow = MakeArrow("Arrow", 0.0f);
    arrow->transform.SetPosition({9.3f, 1, 0});
    Physics().AddCharacter(*enemy);
    Steps(1);
    ASSERT_TRUE(Log().empty());
    Steps(1);  // from 9.3 + 1.2 = 10.5 at the next step: past both
    EXPECT_THAT(LinesOf("Arrow"), testing::ElementsAre("enter:Arm", "enter:Torso"));
    EXPECT_THAT(LinesOf("Arm"), testing::ElementsAre("enter:Arrow"));
    EXPECT_THAT(LinesOf("Torso"), testing::ElementsAre("enter:Arrow"));
}

// An arrow that stops inside the target reports one entry and no exit.
TEST_F(PhysicsTest, AnArrowStoppingInsideATriggerEntersOnce) {
    Physics().SetGravity(Vec3(0.0f));
    Object* target = Box("Target", {10, 0, 0}, {kTargetThickness, 1, 1});
    target->GetComponent<BoxCollider>()->IsTrigger = true;
    Listen(target);
    Object* arrow = Box("Arrow", {0, 0, 0}, {kArrowLength, 0.05f, 0.05f});
    Kinematic(arrow);
    Steps(2);
    arrow->transform.SetPosition({10.02f, 0, 0});
    Steps(5);
    EXPECT_THAT(LinesOf("Target"), testing::ElementsAre("enter:Arrow"));
}

}  // namespace
}  // namespace engine
