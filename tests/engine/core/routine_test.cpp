// Timed routines: first step inline, waits in frames, scaled and real time,
// stopping, nesting and order.

#include <gmock/gmock.h>

#include "headless_world.hpp"

namespace engine {
namespace {

using testing::ElementsAre;
using testing_support::HeadlessWorld;
using testing_support::Journal;
using testing_support::Note;

// Runs routines handed to it; the routine bodies live in the tests.
class Host : public Component {
  public:
    RoutineId Run(Routine routine) { return StartRoutine(std::move(routine)); }
};

// Every test runs with direct transfers between nested routines and with the
// scheduler's trampoline (the only way in WebAssembly).
class RoutineTest : public HeadlessWorld, public testing::WithParamInterface<bool> {
  protected:
    RoutineTest() { RoutineScheduler::ForceTrampoline(GetParam()); }
    ~RoutineTest() override { RoutineScheduler::ForceTrampoline(false); }

    Host* host_ = Make("Host")->AddComponent<Host>();

    // The frame (1-based, counted by this fixture) on which each note was made.
    std::vector<int> frames_;
    void StepAndRecord(int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            frames_.push_back(static_cast<int>(Journal().size()));
        }
    }
};

Routine Waits(std::string label, int frames) {
    Note(label + ":begin");
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame{};
        Note(label + ":" + std::to_string(i + 1));
    }
    Note(label + ":end");
}

TEST_P(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrameInStartOrder) {
    host_->Run(Waits("a", 2));
    EXPECT_THAT(Journal(), ElementsAre("a:begin"));
    host_->Run(Waits("b", 1));
    Step();
    Step();
    Step();
    EXPECT_THAT(Journal(),
                ElementsAre("a:begin", "b:begin", "a:1", "b:1", "b:end", "a:2", "a:end"));
    EXPECT_EQ(host_->RunningRoutineCount(), 0u);
    EXPECT_EQ(World().Routines().Count(), 0u);
}

// Frame numbers (1-based; frame 1 is the first Step) on which a wait that
// starts before frame 1 ends.
struct TimedCase {
    const char* name;
    float time_scale;
    bool real_time;
    float seconds;
    int expected_frame;  // 0: never within the run
};

Routine WaitThenNote(bool real_time, float seconds) {
    if (real_time) {
        co_await WaitRealSeconds{seconds};
    } else {
        co_await WaitSeconds{seconds};
    }
    Note("done");
}

TEST_P(RoutineTest, WaitsCountScaledOrRealTime) {
    const TimedCase cases[] = {
        {"scaled at 1", 1.0f, false, 0.5f, 31},     // 30 frames of 1/60 after frame 1 starts
        {"scaled at 0.2", 0.2f, false, 0.5f, 151},  // five times as many frames
        {"scaled at 0", 0.0f, false, 0.5f, 0},      // game time stands still
        {"real at 0.2", 0.2f, true, 0.5f, 31},      // real time ignores the scale
        {"real at 0", 0.0f, true, 0.5f, 31},
        {"zero seconds", 1.0f, false, 0.0f, 2},  // never in the frame that waits
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        world_ = std::make_unique<engine::World>(std::make_unique<FixedStepClock>(kFrameSeconds));
        Host* host = Make("Host")->AddComponent<Host>();
        Journal().clear();
        Step();  // frame 1: the routine starts from inside it
        World().GetTime().SetTimeScale(c.time_scale);
        host->Run(WaitThenNote(c.real_time, c.seconds));
        int done_on = 0;
        for (int frame = 2; frame <= 400 && done_on == 0; ++frame) {
            Step();
            if (!Journal().empty()) done_on = frame;
        }
        EXPECT_EQ(done_on, c.expected_frame);
    }
}

TEST_P(RoutineTest, StopAllFromInsideEndsAtTheNextWait) {
    RoutineId other = host_->Run(Waits("other", 10));
    EXPECT_NE(other, 0u);
    auto stopper = [](Host* host) -> Routine {
        Note("stopper:begin");
        co_await NextFrame{};
        host->StopAllRoutines();
        Note("stopper:after stop");  // runs: the routine only ends at its next wait
        co_await NextFrame{};
        Note("stopper:never");
    };
    host_->Run(stopper(host_));
    Step(3);
    EXPECT_THAT(Journal(),
                ElementsAre("other:begin", "stopper:begin", "other:1", "stopper:after stop"));
    EXPECT_EQ(World().Routines().Count(), 0u);
}

TEST_P(RoutineTest, StoppingOneRoutineLeavesTheOthers) {
    RoutineId a = host_->Run(Waits("a", 3));
    host_->Run(Waits("b", 3));
    Step();
    host_->StopRoutine(a);
    Step(3);
    EXPECT_THAT(Journal(), ElementsAre("a:begin", "b:begin", "a:1", "b:1", "b:2", "b:3", "b:end"));
}

TEST_P(RoutineTest, AwaitingARoutineRunsItAsPartOfTheCaller) {
    auto outer = []() -> Routine {
        Note("outer:begin");
        co_await Waits("inner", 2);
        Note("outer:end");
    };
    host_->Run(outer());
    EXPECT_THAT(Journal(), ElementsAre("outer:begin", "inner:begin"));
    Step(2);
    EXPECT_THAT(Journal(), ElementsAre("outer:begin", "inner:begin", "inner:1", "inner:2",
                                       "inner:end", "outer:end"));
    EXPECT_EQ(World().Routines().Count(), 0u);
}

// Three deep: an inner routine that ends without waiting hands back at once,
// one that waits resumes its callers' chain from the scheduler, and a failure
// two levels down stops the whole routine without running its callers on.
TEST_P(RoutineTest, NestedRoutinesHandBackInOrderAtEveryDepth) {
    auto middle = []() -> Routine {
        Note("middle:begin");
        co_await Waits("now", 0);
        co_await Waits("deep", 1);
        Note("middle:end");
    };
    auto outer = [middle]() -> Routine {
        co_await middle();
        Note("outer:between");
        co_await middle();
        Note("outer:end");
    };
    host_->Run(outer());
    EXPECT_THAT(Journal(), ElementsAre("middle:begin", "now:begin", "now:end", "deep:begin"));
    Step();
    EXPECT_THAT(Journal(), ElementsAre("middle:begin", "now:begin", "now:end", "deep:begin",
                                       "deep:1", "deep:end", "middle:end", "outer:between",
                                       "middle:begin", "now:begin", "now:end", "deep:begin"));
    Step();
    EXPECT_EQ(Journal().back(), "outer:end");
    EXPECT_EQ(World().Routines().Count(), 0u);

    Journal().clear();
    auto failing = []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("deep failure");
    };
    auto caller = [failing]() -> Routine {
        co_await failing();
        Note("caller:after failure");
        co_await NextFrame{};
        Note("caller:never");
    };
    auto top = [caller]() -> Routine {
        co_await caller();
        Note("top:never");
    };
    host_->Run(top());
    Step(3);
    EXPECT_THAT(Journal(), ElementsAre("caller:after failure"));
    EXPECT_EQ(World().Routines().Count(), 0u);
    EXPECT_THAT(LogLines().back(), testing::HasSubstr("deep failure"));
}

TEST_P(RoutineTest, RoutinesEndWithTheirOwnerAndReleaseTheirLocals) {
    auto guard = std::make_shared<int>(0);
    std::weak_ptr<int> watch = guard;
    auto holder = [](std::shared_ptr<int> kept) -> Routine {
        while (true) {
            ++*kept;
            co_await WaitSeconds{1.0f};
        }
    };
    auto outer = [holder](std::shared_ptr<int> kept) -> Routine { co_await holder(kept); };
    host_->Run(outer(std::move(guard)));
    Step(5);
    EXPECT_FALSE(watch.expired());
    World().Destroy(&host_->GetObject());
    Step();
    EXPECT_TRUE(watch.expired());  // the suspended frames, nested one included, were freed
    EXPECT_EQ(World().Routines().Count(), 0u);
}

TEST_P(RoutineTest, WaitUntilChecksOnLaterFrames) {
    bool open = true;
    auto waiter = [](bool* gate) -> Routine {
        co_await WaitUntil{[gate] { return *gate; }};
        Note("through");
    };
    host_->Run(waiter(&open));
    EXPECT_TRUE(Journal().empty());  // even an open gate waits for the next frame
    Step();
    EXPECT_THAT(Journal(), ElementsAre("through"));
}

TEST_P(RoutineTest, ARoutineCannotStartOnAnInactiveObject) {
    host_->GetObject().SetActive(false);
    EXPECT_EQ(host_->Run(Waits("x", 1)), 0u);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(World().Routines().Count(), 0u);
    EXPECT_FALSE(LogLines().empty());
}

TEST_P(RoutineTest, AFailingRoutineIsStoppedAndLogged) {
    auto failing = []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    host_->Run(failing());
    Step(2);
    EXPECT_EQ(World().Routines().Count(), 0u);
    ASSERT_FALSE(LogLines().empty());
    EXPECT_THAT(LogLines().back(), testing::HasSubstr("boom"));
}

INSTANTIATE_TEST_SUITE_P(Transfer, RoutineTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Trampoline" : "Direct";
                         });

}  // namespace
}  // namespace engine
