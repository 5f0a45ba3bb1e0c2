// The weapon animations: gun and pistol shoot/shoot2 alternation and idle
// fall-back, the pistol's reload rule, the bow's and crossbow's reload cycles
// driven by presses, the frame order against the player controller, and disc
// throws ended by the hand's animation.

#include "game/weapons/weapon_animations.hpp"

#include <functional>
#include <string>
#include <vector>

#include "controller_fixture.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/data/operations.hpp"
#include "engine/input/pointer.hpp"

namespace game_test {
namespace {

class AnimationTest : public WeaponsWorld {
  protected:
    // A press and its release one frame later, starting with the next frame.
    void PressNextFrame() {
        engine::PointerInput& pointer = engine::PointerInput::Of(World());
        uint64_t next = World().GetTime().FrameCount() + 1;
        pointer.Queue({next, engine::PointerAction::Down, {360, 640}});
        pointer.Queue({next + 1, engine::PointerAction::Up, {360, 640}});
    }
};

// --- guns and pistols -------------------------------------------------------

struct GunKind {
    const char* name;
    engine::Component* (*add)(engine::Object&);
    int frames_to_idle;  // frames of 1/64 s of shooting until the fall-back
};

const GunKind kGunKinds[] = {
    // More than 1.2 s: 77 frames (76 frames are 1.1875 s).
    {"gun", [](engine::Object& o) -> engine::Component* { return o.AddComponent<GunAnimation>(); },
     77},
    // More than 1.0 s: 65 frames (64 frames are exactly 1.0 s, not more).
    {"pistol",
     [](engine::Object& o) -> engine::Component* { return o.AddComponent<PistolAnimations>(); },
     65},
};

class GunTest : public AnimationTest {
  protected:
    engine::Animator* MakeGun(const GunKind& kind) {
        engine::Object* gun = Make(std::string(kind.name));
        engine::Animator* animator = AddAnimator(*gun, {"shoot", "shoot2", "idle", "reload"});
        kind.add(*gun);
        Step();  // started: the gun has its handler
        return animator;
    }

    static std::vector<bool> States(const engine::Animator& a) {
        return {a.GetBool("shoot"), a.GetBool("shoot2"), a.GetBool("idle"), a.GetBool("reload")};
    }
};

TEST_F(GunTest, ShotsAlternateBetweenTheTwoShootStates) {
    for (const GunKind& kind : kGunKinds) {
        SCOPED_TRACE(kind.name);
        engine::Animator* gun = MakeGun(kind);
        gun->SetBool("idle", true);
        const std::vector<bool> after_shot[] = {
            {true, false, false, false}, {false, true, false, false}, {true, false, false, false}};
        for (const std::vector<bool>& expected : after_shot) {
            WeaponController::WeaponShot.Raise();
            EXPECT_EQ(States(*gun), expected);
        }
        World().Destroy(&gun->GetObject());
        Step();
    }
}

TEST_F(GunTest, ShootingFallsBackToIdleAfterAccumulatedTimeAtNormalSpeedOnly) {
    struct Case {
        const char* trace;
        float time_scale;
        int frames_before_second_shot;  // -1: one shot only
        bool idle_at_fall_back_frame;
    };
    const Case cases[] = {
        {"one shot", 1.0f, -1, true},
        {"time counted across shots", 1.0f, 30, true},
        {"slowed shared speed never counts", 0.5f, -1, false},
    };
    for (const GunKind& kind : kGunKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.trace);
            GameManager::TimeScale = c.time_scale;
            engine::Animator* gun = MakeGun(kind);
            WeaponController::WeaponShot.Raise();
            int frames = kind.frames_to_idle - 1;
            if (c.frames_before_second_shot >= 0) {
                Step(c.frames_before_second_shot);
                WeaponController::WeaponShot.Raise();  // "shoot" off, "shoot2" on
                WeaponController::WeaponShot.Raise();  // "shoot" on again, for the pistol's timer
                frames -= c.frames_before_second_shot;
            }
            Step(frames);
            EXPECT_FALSE(gun->GetBool("idle"));
            Step();
            EXPECT_EQ(gun->GetBool("idle"), c.idle_at_fall_back_frame);
            EXPECT_EQ(gun->GetBool("shoot"), !c.idle_at_fall_back_frame);
            EXPECT_FLOAT_EQ(gun->Speed, c.time_scale);
            World().Destroy(&gun->GetObject());
            Step();
            GameManager::TimeScale = 1.0f;
        }
    }
}

TEST_F(GunTest, PistolShotDuringReloadOrWithIdleOnGivesWayToIdleNextFrame) {
    const char* const held[] = {"reload", "idle"};
    for (const char* flag : held) {
        SCOPED_TRACE(flag);
        engine::Animator* pistol = MakeGun(kGunKinds[1]);
        WeaponController::WeaponShot.Raise();
        pistol->SetBool(flag, true);
        EXPECT_TRUE(pistol->GetBool("shoot"));
        Step();
        EXPECT_FALSE(pistol->GetBool("shoot"));
        EXPECT_TRUE(pistol->GetBool("idle"));
        EXPECT_EQ(pistol->GetBool("reload"), std::string(flag) == "reload");
        World().Destroy(&pistol->GetObject());
        Step();
    }
}

// Nothing in code sets "reload": only the gun's own reload animation ends it.
TEST_F(GunTest, GunReloadEndsOnlyThroughItsAnimationEvent) {
    int stopped = 0;
    GunAnimation::OnReloadStopped.Add([&] { ++stopped; });
    engine::Animator* gun = MakeGun(kGunKinds[0]);
    for (int i = 0; i < 5; ++i)
        WeaponController::WeaponShot.Raise();
    Step(100);
    EXPECT_FALSE(gun->GetBool("reload"));
    EXPECT_EQ(stopped, 0);
    gun->SetBool("reload", true);  // as the gun's controller entering its reload state would
    Step(10);
    EXPECT_TRUE(gun->GetBool("reload"));
    EXPECT_TRUE(engine::InvokeOperation(gun->GetObject(), "StoppedReload"));
    EXPECT_FALSE(gun->GetBool("reload"));
    EXPECT_EQ(stopped, 1);
}

// --- the bow ----------------------------------------------------------------

class BowTest : public AnimationTest {
  protected:
    BowAnimation* MakeBow(float wait_seconds) {
        engine::Object* bow = Make("Bow");
        auto* animation = bow->AddComponent<BowAnimation>();
        animation->Bow = AddAnimator(*bow, {"Shoot", "Reload"});
        animation->WaitForReload = wait_seconds;
        animation->ArrowDummy = Make("Nocked Arrow", bow);
        Step();
        return animation;
    }

    // Frames until Reloading changes from `from`, at most `limit`.
    int FramesWhile(const BowAnimation& bow, bool from, int limit = 200) {
        int frames = 0;
        while (bow.Reloading == from && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
};

// Ready -> drawn and released (arrow hidden, "Shoot") -> after WaitForReload
// reloading (arrow shown, "Reload") -> ready after more than 0.15 s.
TEST_F(BowTest, PressRunsTheReloadCycle) {
    BowAnimation* bow = MakeBow(0.25f);
    engine::Object* arrow = bow->ArrowDummy.Get();
    EXPECT_TRUE(arrow->ActiveSelf());
    PressNextFrame();
    Step();
    EXPECT_FALSE(arrow->ActiveSelf());
    EXPECT_TRUE(bow->Bow->GetBool("Shoot"));
    EXPECT_FALSE(bow->Bow->GetBool("Reload"));
    EXPECT_FALSE(bow->Reloading);
    // 0.25 s is 16 frames; the wait ends in the 16th frame after the press.
    EXPECT_EQ(FramesWhile(*bow, false), 16);
    EXPECT_TRUE(arrow->ActiveSelf());
    EXPECT_TRUE(bow->Bow->GetBool("Reload"));
    EXPECT_FALSE(bow->Bow->GetBool("Shoot"));
    // More than 0.15 s: 10 frames of 1/64 s.
    EXPECT_EQ(FramesWhile(*bow, true), 10);
    EXPECT_EQ(bow->RunningRoutineCount(), 0u);
}

TEST_F(BowTest, PressWhileReloadingIsIgnoredAndHasReloadedEndsTheReloadEarly) {
    BowAnimation* bow = MakeBow(0.1f);
    auto* part = Make("Limbs", &bow->GetObject())->AddComponent<BowReloadAnimation>();
    PressNextFrame();
    Step();
    FramesWhile(*bow, false);
    ASSERT_TRUE(bow->Reloading);
    PressNextFrame();
    Step();
    EXPECT_TRUE(bow->ArrowDummy->ActiveSelf());
    EXPECT_FALSE(bow->Bow->GetBool("Shoot"));
    EXPECT_EQ(bow->RunningRoutineCount(), 0u);
    ASSERT_TRUE(bow->Reloading);
    EXPECT_TRUE(engine::InvokeOperation(part->GetObject(), "HasReloaded"));
    EXPECT_FALSE(bow->Reloading);
}

// WaitForReload 0.5 s and a second press 0.3 s after the first: both fire, and
// each routine sets Reloading when its own wait ends.
TEST_F(BowTest, SecondPressDuringTheWaitStartsASecondRoutine) {
    BowAnimation* bow = MakeBow(0.5f);
    std::vector<uint64_t> reload_starts;
    PressNextFrame();
    uint64_t first_press = World().GetTime().FrameCount() + 1;
    for (int frame = 0; frame < 100; ++frame) {
        if (frame == 19) PressNextFrame();  // 19 frames (0.297 s) after the first
        bool before = bow->Reloading;
        Step();
        if (!before && bow->Reloading)
            reload_starts.push_back(World().GetTime().FrameCount() - first_press);
        if (frame == 20) {
            EXPECT_EQ(bow->RunningRoutineCount(), 2u);
        }
    }
    EXPECT_EQ(reload_starts, (std::vector<uint64_t>{32, 51}));
}

// --- the crossbow -----------------------------------------------------------

std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float seconds) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->Name = name;
    clip->Length = seconds;
    return clip;
}

class CrossbowTest : public AnimationTest {
  protected:
    CrossbowTest() {
        CrossbowAnimation::OnReloadStarted.Add([this] { ++started_; });
        CrossbowAnimation::OnReloadEnded.Add([this] { ++ended_; });
    }

    // "Reload" plays 0.5 s (32 frames); the bolt shows 0.25 s (16 frames) into it.
    CrossbowAnimation* MakeCrossbow(engine::Object* parent = nullptr) {
        engine::Object* crossbow = Make("Crossbow", parent);
        auto* clips = crossbow->AddComponent<engine::LegacyAnimation>();
        clips->PlayAutomatically = false;
        clips->Clips = {Clip("Shoot", 0.1f), Clip("Reload", 0.5f)};
        auto* animation = crossbow->AddComponent<CrossbowAnimation>();
        animation->Crossbow = clips;
        animation->WaitForReload = 0.25f;
        animation->ArrowDummy = Make("Bolt", crossbow);
        return animation;
    }

    int FramesReloading(const CrossbowAnimation& crossbow) {
        int frames = 0;
        while (crossbow.Reloading && frames < 200) {
            Step();
            ++frames;
        }
        return frames;
    }

    int started_ = 0;
    int ended_ = 0;
};

TEST_F(CrossbowTest, ReloadsOnceWhenItAppearsThenReportsEndedEveryFrame) {
    CrossbowAnimation* crossbow = MakeCrossbow();
    Step();
    EXPECT_TRUE(crossbow->Reloading);
    EXPECT_EQ(started_, 1);
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(FramesReloading(*crossbow), 32);
    int ended_at_ready = ended_;
    EXPECT_EQ(ended_at_ready, 1);
    Step(20);
    EXPECT_EQ(ended_, ended_at_ready + 20);
    EXPECT_FALSE(crossbow->Reloading);
    EXPECT_EQ(started_, 1);
}

TEST_F(CrossbowTest, PressShootsHidesTheBoltAndReloadsUntilTheClipEnds) {
    CrossbowAnimation* crossbow = MakeCrossbow();
    Step();
    FramesReloading(*crossbow);
    engine::Object* bolt = crossbow->ArrowDummy.Get();
    PressNextFrame();
    Step();
    EXPECT_TRUE(crossbow->Reloading);
    EXPECT_EQ(started_, 2);
    EXPECT_FALSE(bolt->ActiveSelf());
    EXPECT_TRUE(crossbow->Crossbow->IsPlaying("Reload"));
    Step(15);
    EXPECT_FALSE(bolt->ActiveSelf());
    Step();
    EXPECT_TRUE(bolt->ActiveSelf());  // shown while the clip still plays
    EXPECT_TRUE(crossbow->Reloading);
    // A press while the clip plays does nothing.
    PressNextFrame();
    Step();
    EXPECT_TRUE(bolt->ActiveSelf());
    EXPECT_EQ(started_, 2);
    EXPECT_EQ(FramesReloading(*crossbow), 32 - 17);  // 17 frames of the clip are gone
}

// The player controller (order 0 or less) must see the press before the
// crossbow starts reloading on it. The stand-in is created after the crossbow,
// so only the execution order puts it first.
class StandInPlayer : public engine::Component {
  public:
    engine::Ref<WeaponController> Weapon;
    engine::Ref<CrossbowAnimation> Crossbow;
    std::vector<bool> reloading_seen_on_press;

  protected:
    void OnFrame() override {
        if (!engine::PointerInput::Of(GetObject().GetWorld()).Down()) return;
        reloading_seen_on_press.push_back(Crossbow->Reloading);
        Weapon->Shoot({0, 0, 1});
        Weapon->StopShooting();
    }
};

class CrossbowOrderTest : public ControllerTest {
  protected:
    CrossbowOrderTest() {
        engine::TypeRegistry::Global().Component<StandInPlayer>().ExecutionOrder(0);
    }
    ~CrossbowOrderTest() override { engine::TypeRegistry::Global().Remove<StandInPlayer>(); }
};

TEST_F(CrossbowOrderTest, PlayerStepRunsBeforeTheCrossbowsOnAPress) {
    auto crossbow_model = [](engine::Object& model) {
        auto* clips = model.AddComponent<engine::LegacyAnimation>();
        clips->PlayAutomatically = false;
        clips->Clips = {Clip("Shoot", 0.1f), Clip("Reload", 0.5f)};
        model.AddComponent<CrossbowAnimation>()->Crossbow = clips;
    };
    Begin(Weapon(WeaponType::Arrow, 1, crossbow_model));
    Step(40);  // the reload at creation is over
    auto* player = Make("Player")->AddComponent<StandInPlayer>();
    player->Weapon = controller_;
    player->Crossbow = controller_->Crossbow;
    ASSERT_FALSE(controller_->Crossbow->Reloading);
    engine::PointerInput& pointer = engine::PointerInput::Of(World());
    for (int press = 0; press < 3; ++press) {
        uint64_t next = World().GetTime().FrameCount() + 1;
        pointer.Queue({next, engine::PointerAction::Down, {360, 640}});
        pointer.Queue({next + 1, engine::PointerAction::Up, {360, 640}});
        Step(10);  // the second and third presses come while the clip plays
    }
    EXPECT_EQ(player->reloading_seen_on_press, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(ArrowCount(), 1);
}

// --- disc throws --------------------------------------------------------------

// The hand's throw clip reports its end through HandHasThrown, which hands it to
// the weapon controller: "Idle" on, "Throw" off.
TEST_F(ControllerTest, DiscThrowIsEndedByTheHandsAnimationEvent) {
    auto hand_model = [](engine::Object& model) {
        auto controller = Booleans({"Throw", "Idle"});
        auto throw_clip = Clip("throw", 0.25f);
        throw_clip->Events.push_back({0.125f, "HandThrew", {}});
        engine::AnimationState throwing;
        throwing.Name = "throw";
        throwing.Clip = throw_clip;
        controller->States.push_back(throwing);
        controller->Transitions.push_back({engine::AnimationTransition::kAnyState, 1, {{0, true}}});
        controller->Transitions.push_back({1, 0, {{1, true}}});
        model.AddComponent<engine::Animator>()->Controller = controller;
        model.AddComponent<HandHasThrown>();
    };
    Begin(Weapon(WeaponType::Disc, 1, hand_model));
    engine::Animator* hand = controller_->HandAnimator.Get();
    ASSERT_NE(hand, nullptr);
    for (int throw_number = 1; throw_number <= 2; ++throw_number) {
        SCOPED_TRACE(throw_number);
        Tap();
        EXPECT_TRUE(hand->GetBool("Throw"));
        EXPECT_FALSE(hand->GetBool("Idle"));
        Step(3);
        EXPECT_EQ(hand->CurrentState(), "throw");
        Step(8);  // past 0.125 s into the clip
        EXPECT_FALSE(hand->GetBool("Throw"));
        EXPECT_TRUE(hand->GetBool("Idle"));
    }
    EXPECT_EQ(ArrowCount(), 2);
}

}  // namespace
}  // namespace game_test
