// Scene loading: the build list, loads at the end of the frame, objects that
// survive loads, the loaded hook and failed builds.

#include <gmock/gmock.h>

#include "headless_world.hpp"
#include "probe.hpp"

namespace engine {
namespace {

using testing::ElementsAre;
using testing_support::HeadlessWorld;
using testing_support::Journal;
using testing_support::JournalSince;
using testing_support::Note;
using testing_support::Probe;

// The build function keeps its own copy of the labels, because it runs later, when the scene is
// loaded. Each label names both an object and its probe.
SceneSource SceneWith(std::string name, std::vector<std::string> probes) {
    return SceneSource{name, "scenes/" + name + ".json",
                       [probes](Scene& scene, std::vector<std::string>&) {
                           for (const std::string& label : probes)
                               scene.CreateObject(label)->AddComponent<Probe>(label);
                           return true;
                       }};
}

// Adds an object with a probe before it fails, so that a half-built scene has hooks that would
// show in the journal if they ran.
SceneSource BrokenScene() {
    return SceneSource{"broken", "scenes/broken.json",
                       [](Scene& scene, std::vector<std::string>& errors) {
                           scene.CreateObject("half")->AddComponent<Probe>("half");
                           errors.push_back("scenes/broken.json:3:7: /objects/0: bad thing");
                           return false;
                       }};
}

class Ticker : public Component {
  public:
    int ticks = 0;

  protected:
    void OnStart() override { StartRoutine(Tick()); }
    // The wait comes before the count, so the frame that starts the routine adds nothing and each
    // later frame adds one.
    Routine Tick() {
        while (true) {
            co_await NextFrame{};
            ++ticks;
        }
    }
};

class SceneTest : public HeadlessWorld {
  protected:
    SceneTest() {
        // The tests load by position in this list: 0 is boot, 1 is level1 and 2 is the scene that
        // fails.
        World().SetBuildList(
            {SceneWith("boot", {"boot"}), SceneWith("level1", {"l1a", "l1b"}), BrokenScene()});
        // Writes to the same journal as the probes, which lets a test check that the hook comes
        // after the new objects are created and enabled.
        World().SceneLoaded().Add([](Scene& scene) { Note("loaded:" + scene.Name()); });
    }
};

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrameAndReplacesTheScene) {
    ASSERT_TRUE(World().LoadSceneNow(0));
    EXPECT_EQ(World().ActiveScene().BuildIndex(), 0);
    EXPECT_THAT(Journal(), ElementsAre("boot:created", "boot:enabled", "loaded:boot"));
    // Gets boot's first frame, with its start hook, over before the mark is taken.
    Step();
    std::size_t mark = Journal().size();

    // This only asks for the load: boot stays active until the Step below and still runs its whole
    // frame.
    World().LoadScene(1);
    EXPECT_EQ(World().ActiveScene().Name(), "boot");
    Step();
    EXPECT_EQ(World().ActiveScene().Name(), "level1");
    EXPECT_EQ(World().ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(World().ActiveScene().Path(), "scenes/level1.json");
    // The old scene is taken down before the new one's objects are created. Their start hooks are
    // absent here, as they wait for the next frame.
    EXPECT_THAT(JournalSince(mark), ElementsAre("boot:frame", "boot:after", "boot:disabled",
                                                "boot:destroyed", "l1a:created", "l1a:enabled",
                                                "l1b:created", "l1b:enabled", "loaded:level1"));
    mark = Journal().size();
    Step();
    EXPECT_THAT(JournalSince(mark), ElementsAre("l1a:start", "l1b:start", "l1a:frame", "l1b:frame",
                                                "l1a:after", "l1b:after"));
}

TEST_F(SceneTest, PersistentObjectsSurviveLoadsWithTheirRoutines) {
    ASSERT_TRUE(World().LoadSceneNow(0));
    Object* keeper = Make("Keeper");
    Object* child = Make("Child", keeper);
    auto* ticker = child->AddComponent<Ticker>();
    World().MarkPersistent(child);  // the whole tree from its root goes
    Step(3);
    World().LoadScene(1);
    Step(3);
    // The first Step starts the routine and the next two count 2; the three Steps around the load
    // add 3, which gives 5. A routine lost or restarted by the load would end lower.
    EXPECT_EQ(ticker->ticks, 5);
    EXPECT_EQ(&keeper->GetScene()->GetWorld(), &World());
    EXPECT_EQ(keeper->GetScene(), &World().PersistentScene());
    EXPECT_EQ(World().FindObject("Keeper"), keeper);
    EXPECT_EQ(World().FindObject("boot"), nullptr);
}

TEST_F(SceneTest, AFailedBuildKeepsTheOldSceneAndReportsEveryProblem) {
    ASSERT_TRUE(World().LoadSceneNow(1));
    std::vector<std::string> reported;
    World().SceneLoadFailed().Add(
        [&](const std::vector<std::string>& errors) { reported = errors; });
    std::size_t mark = Journal().size();
    World().LoadScene(2);
    Step();
    EXPECT_EQ(World().ActiveScene().Name(), "level1");
    EXPECT_THAT(reported, ElementsAre("scenes/broken.json:3:7: /objects/0: bad thing"));
    // The half-built scene never ran a hook, and the old one was not disturbed.
    for (const std::string& line : JournalSince(mark))
        EXPECT_EQ(line.find("half"), std::string::npos);
    // These are l1a and l1b of the old scene; a leaked "half" would make three.
    EXPECT_EQ(World().FindAll<Probe>().size(), 2u);
}

TEST_F(SceneTest, LoadingAnIndexOutsideTheBuildListIsRefused) {
    ASSERT_TRUE(World().LoadSceneNow(0));
    // The list has three entries, so 9 is past its end. The refusal shows in the scene that stays
    // and in the log.
    World().LoadScene(9);
    Step();
    EXPECT_EQ(World().ActiveScene().Name(), "boot");
    EXPECT_FALSE(LogLines().empty());
    EXPECT_FALSE(World().LoadSceneNow(-1));
}

TEST_F(SceneTest, TheLastRequestInAFrameWins) {
    ASSERT_TRUE(World().LoadSceneNow(0));
    World().LoadScene(1);
    // Replaces the request for level1. Loading boot again leaves one probe, where level1 would
    // leave two and a boot added to the old one would also leave two.
    World().LoadScene(0);
    Step();
    EXPECT_EQ(World().ActiveScene().Name(), "boot");
    EXPECT_EQ(World().FindAll<Probe>().size(), 1u);
}

}  // namespace
}  // namespace engine
