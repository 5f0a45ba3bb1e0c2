// The order of one frame, seen from components, routines, engine systems and
// the main-thread queue.

#include <gmock/gmock.h>

#include <thread>

#include "headless_world.hpp"
#include "probe.hpp"

namespace engine {
namespace {

using testing::ElementsAre;
using testing_support::HeadlessWorld;
using testing_support::Journal;
using testing_support::Note;

class Recorder final : public EngineSystem {
  public:
    void BeforeFrame() override { Note("system:input"); }
    void FixedStep(float) override { Note("system:physics"); }
    void AfterRoutines() override { Note("system:animation"); }
    void Render() override { Note("system:render"); }
    void WhilePaused() override { Note("system:paused"); }
};

class Everything : public Component {
  protected:
    void OnStart() override {
        Note("start");
        StartRoutine(Loop());
    }
    void OnFixedStep() override { Note("fixed"); }
    void OnFrame() override { Note("frame"); }
    void OnAfterFrame() override { Note("after"); }
    void OnDestroyed() override { Note("destroyed"); }
    Routine Loop() {
        while (true) {
            co_await NextFrame{};
            Note("routine");
        }
    }
};

class FrameTest : public HeadlessWorld {};

TEST_F(FrameTest, OneFrameRunsItsPhasesInOrder) {
    world_ = std::make_unique<engine::World>(std::make_unique<FixedStepClock>(1.0 / 40.0));
    Recorder recorder;
    World().AddSystem(&recorder);
    World().SetBuildList(
        {SceneSource{"a", "", [](Scene& s, auto&) { return s.CreateObject("a") != nullptr; }},
         SceneSource{"b", "", [](Scene& s, auto&) {
                         Note("load b");
                         return s.CreateObject("b") != nullptr;
                     }}});
    ASSERT_TRUE(World().LoadSceneNow(0));
    Object* o = Make("O");
    o->AddComponent<Everything>();
    Step();
    Journal().clear();
    World().MainThread().Post([] { Note("queued"); });
    World().LoadScene(1);
    Step();
    // 1/40 s frames carry 0.025 s of scaled time: one fixed step of 0.02 s in this one.
    // The next scene is built before the old one goes, so a broken one never replaces it;
    // no hook of the new scene runs before the old scene's are done.
    EXPECT_THAT(Journal(),
                ElementsAre("system:input", "queued", "fixed", "system:physics", "frame", "routine",
                            "system:animation", "after", "system:render", "load b", "destroyed"));
    World().RemoveSystem(&recorder);
}

// A paused frame runs input, the interface and drawing only; time, hooks and
// routines stand still and go on from there; a load ends the pause.
TEST_F(FrameTest, APausedWorldStandsStillAndGoesOnFromWhereItStood) {
    Recorder recorder;
    World().AddSystem(&recorder);
    World().SetBuildList(
        {SceneSource{"a", "", [](Scene& s, auto&) { return s.CreateObject("a") != nullptr; }}});
    ASSERT_TRUE(World().LoadSceneNow(0));
    std::vector<bool> changes;
    World().PauseChanged().Add([&](bool paused) { changes.push_back(paused); });
    Make("O")->AddComponent<Everything>();
    Step(3);
    const double now = World().GetTime().Now(), real = World().GetTime().RealNow();
    const uint64_t frames = World().GetTime().FrameCount();
    World().SetPaused(true);
    World().SetPaused(true);  // no change, no event
    Journal().clear();
    Step(5);
    EXPECT_THAT(Journal(),
                ElementsAre("system:input", "system:paused", "system:render", "system:input",
                            "system:paused", "system:render", "system:input", "system:paused",
                            "system:render", "system:input", "system:paused", "system:render",
                            "system:input", "system:paused", "system:render"));
    EXPECT_EQ(World().GetTime().Now(), now);
    EXPECT_EQ(World().GetTime().RealNow(), real);
    EXPECT_EQ(World().GetTime().FrameCount(), frames);
    World().SetPaused(false);
    Journal().clear();
    Step();
    // The fourth 1/60 s frame of play fills the accumulator's second fixed step.
    EXPECT_THAT(Journal(), ElementsAre("system:input", "fixed", "system:physics", "frame",
                                       "routine", "system:animation", "after", "system:render"));
    EXPECT_NEAR(World().GetTime().Now(), now + 1.0 / 60.0, 1e-9);
    World().SetPaused(true);
    World().LoadScene(0);
    Step();
    EXPECT_FALSE(World().Paused());
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    World().RemoveSystem(&recorder);
}

// On the wall clock the time a pause lasted is left out of real time and of
// the next frame's step.
TEST_F(FrameTest, AWallClockLeavesThePauseOut) {
    WallClock clock;
    clock.BeginFrame();
    clock.Pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    clock.Resume();
    clock.BeginFrame();
    EXPECT_LT(clock.LastStepNanoseconds(), 40'000'000);
    EXPECT_LT(clock.Seconds(), 0.04);
}

// Systems made on first use from inside a phase, as a component's hook may do.
struct Late final : EngineSystem {
    explicit Late(World&) {}
    int renders = 0;
    void Render() override { ++renders; }
};
struct Maker final : EngineSystem {
    explicit Maker(World& world) : world(world) {}
    World& world;
    void AfterRoutines() override {
        for (int i = 0; i < 64; ++i)
            world.System<Late>();  // would reallocate the list
    }
};

TEST_F(FrameTest, ASystemMadeDuringAPhaseJoinsTheRestOfTheFrame) {
    World().System<Maker>();
    Step();
    ASSERT_NE(World().FindSystem<Late>(), nullptr);
    EXPECT_EQ(World().FindSystem<Late>()->renders, 1);
}

TEST_F(FrameTest, WorkPostedFromAnotherThreadRunsOnTheNextFrame) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the browser build has no threads";
#endif
    std::thread worker([this] { World().MainThread().Post([] { Note("from worker"); }); });
    worker.join();
    EXPECT_TRUE(Journal().empty());
    Step();
    EXPECT_THAT(Journal(), ElementsAre("from worker"));
}

TEST_F(FrameTest, ReparentingUnderAnInactiveParentDisablesAndBackEnables) {
    Object* off = Make("Off");
    off->SetActive(false);
    Object* mover = Make("Mover");
    mover->AddComponent<testing_support::Probe>("m");
    Journal().clear();
    mover->SetParent(off);
    EXPECT_FALSE(mover->ActiveInHierarchy());
    mover->SetParent(nullptr);
    EXPECT_TRUE(mover->ActiveInHierarchy());
    EXPECT_THAT(Journal(), ElementsAre("m:disabled", "m:enabled"));
}

}  // namespace
}  // namespace engine
