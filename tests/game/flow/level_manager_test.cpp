// Level numbering, the level sequence and what is remembered of it.

#include <gmock/gmock.h>

#include "flow_fixture.hpp"

namespace game_test {
namespace {

// A boot scene and 20 levels, each level with its LevelManager.
class LevelSequence : public GameWorld {
  protected:
    // The boot scene takes build index 0 and has no LevelManager, so each level's index equals its
    // number, 1 to 20.
    LevelSequence() {
        std::vector<engine::SceneSource> scenes;
        scenes.push_back({"boot", "", [](engine::Scene&, auto&) { return true; }});
        for (int i = 1; i <= 20; ++i) {
            scenes.push_back({"level" + std::to_string(i), "", [](engine::Scene& scene, auto&) {
                                  scene.CreateObject("Level")->AddComponent<LevelManager>();
                                  return true;
                              }});
        }
        World().SetBuildList(std::move(scenes));
    }
    // Searches on every call, since each loaded level brings its own manager and a pointer kept
    // across a load would dangle.
    LevelManager* Levels() { return World().FindFirst<LevelManager>(); }
    // Deletes the key after the load, so whatever a test finds there was written by its own later
    // steps.
    void Open(int index) {
        ASSERT_TRUE(World().LoadSceneNow(index));
        engine::Store::DeleteKey("CurrentLevel");
    }
};

TEST_F(LevelSequence, LoadNextLevelWritesTheGroupStartOnlyAtGroupBoundaries) {
    struct Case {
        int from;
        int loads;
        int saved;  // 0: "CurrentLevel" left unwritten
    };
    // Groups hold five levels and start at 1, 6, 11 and 16. Going from 5 to 6 enters a group and
    // saves 6; 19 to 20 stays inside one and saves nothing; 20 wraps round to 1 and saves 1.
    const Case cases[] = {{1, 2, 0},    {4, 5, 0},   {5, 6, 6}, {10, 11, 11},
                          {15, 16, 16}, {19, 20, 0}, {20, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Open(c.from);
        Levels()->LoadNextLevel();
        EXPECT_EQ(World().ActiveScene().BuildIndex(), c.from);  // at the end of the frame
        Step();
        EXPECT_EQ(World().ActiveScene().BuildIndex(), c.loads);
        EXPECT_EQ(Levels()->current_index, c.loads);
        EXPECT_EQ(engine::Store::HasKey("CurrentLevel"), c.saved != 0);
        EXPECT_EQ(engine::Store::GetInt("CurrentLevel"), c.saved);
    }
}

TEST_F(LevelSequence, APlayerWhoReachedLevelEightResumesAtSix) {
    Open(1);
    // Seven loads lead from 1 to 8 and cross one group boundary, 5 to 6, so 6 is the last value
    // written.
    for (int i = 0; i < 7; ++i) {
        Levels()->LoadNextLevel();
        Step();
    }
    EXPECT_EQ(World().ActiveScene().BuildIndex(), 8);
    EXPECT_EQ(engine::Store::GetInt("CurrentLevel"), 6);
}

TEST_F(LevelSequence, ReloadLoadsTheSameLevelAndWritesNothing) {
    Open(7);
    Levels()->ReloadLevel();
    Step();
    EXPECT_EQ(World().ActiveScene().BuildIndex(), 7);
    EXPECT_FALSE(engine::Store::HasKey("CurrentLevel"));
}

TEST_F(LevelSequence, NumberingWithinGroupsOfFive) {
    Open(7);
    EXPECT_EQ(Levels()->GetRealIndex(), 6);
    // The positions match (index - 1) % 5: 7 gives 1 and 10 gives 4. For index 0 the C++ remainder
    // keeps the sign, hence -1 and not 4.
    const std::pair<int, int> positions[] = {{7, 1}, {5, 4}, {10, 4}, {11, 0}, {1, 0}, {0, -1}};
    for (const auto& [index, position] : positions) {
        Levels()->current_index = index;
        EXPECT_EQ(Levels()->GetCurrentLevel(), position) << index;
    }
    EXPECT_EQ(Levels()->Current_Index(), 0);  // a read-only view of current_index
}

TEST_F(LevelSequence, TheHiddenCanvasSkipsAheadFromWhicheverSceneIsLoaded) {
    Open(3);
    Make("Hidden")->AddComponent<HiddenCanvasScript>();
    Step();
    HiddenCanvasScript::instance->NextLevel();
    Step();
    EXPECT_EQ(World().ActiveScene().BuildIndex(), 4);
    HiddenCanvasScript::instance->NextLevel();  // the first scene's manager is gone now
    Step();
    EXPECT_EQ(World().ActiveScene().BuildIndex(), 5);
    Make("Second hidden")->AddComponent<HiddenCanvasScript>();
    Step();
    EXPECT_EQ(World().FindAll<HiddenCanvasScript>().size(), 1u);
}

TEST_F(LevelSequence, StartUpSetsSixtyFramesAndNoSyncAfterTheReports) {
    bool reported_before = false;
    // The hook finds a rate other than 60 only if it runs before OnStartup() sets it, which is how
    // the order is checked.
    GameSettings::StartupReports = [&] { reported_before = engine::Time::TargetFrameRate() != 60; };
    GameSettings::OnStartup();
    // The static hook captures a local by reference, so it is cleared before that local goes out
    // of scope.
    GameSettings::StartupReports = nullptr;
    EXPECT_TRUE(reported_before);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
    EXPECT_EQ(engine::Time::VSyncCount(), 0);
}

}  // namespace
}  // namespace game_test
