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
