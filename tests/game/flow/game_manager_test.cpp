// Game status and slow motion, frame by frame on an exact clock (1/64 s frames).

#include <gmock/gmock.h>

#include "engine/data/operations.hpp"
#include "flow_fixture.hpp"

namespace game_test {
namespace {

using engine::Time;
using testing::ElementsAre;

class GameManagerTest : public GameWorld {
  protected:
    GameManagerTest() {
        UseExactFrames();
        manager_ = MakeGameManager();
        // Raised while a frame runs: frame_ counts frames already finished.
        GameManager::OnChangeTimeScale.Add([this] { scale_events_.push_back(frame_ + 1); });
        Advance(1);
    }

    // Runs frames, recording the time scale each frame ends with.
    void Advance(int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            ++frame_;
            scales_.push_back(Time::TimeScale());
        }
    }
    float ScaleAfter(int frames_from_now) {
        Advance(frames_from_now);
        return Time::TimeScale();
    }

    GameManager* manager_ = nullptr;
    int frame_ = 0;
    std::vector<float> scales_;
    std::vector<int> scale_events_;
};

TEST_F(GameManagerTest, StartsPausedAfterPlayingAtProgramStart) {
    GameManager::ResetStatics();
    EXPECT_EQ(GameManager::Status, GameStatus::playing);
    auto* second_world_manager = Make("Other")->AddComponent<GameManager>();
    Step();
    EXPECT_EQ(GameManager::Status, GameStatus::pause);
    EXPECT_EQ(GameManager::Instance.Get(), second_world_manager);
}

TEST_F(GameManagerTest, SlowMotionRampsOverRealTimeThenJumpsBackAfterItsDuration) {
    GameManager::ChangeTimeScale(0.2f, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);  // the first step leaves it unchanged
    // Each later frame applies the fraction the previous one predicted: j/32 of the way.
    for (int j = 1; j < 32; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(ScaleAfter(1), 1.0f - 0.8f * static_cast<float>(j) / 32.0f, 1e-6f);
        EXPECT_TRUE(scale_events_.empty());
    }
    EXPECT_EQ(ScaleAfter(1), 0.2f);  // exactly, 0.5 s of real time after the call
    EXPECT_THAT(scale_events_, ElementsAre(frame_));
    int ramp_end = frame_;
    // Two real seconds (128 frames) after the call: back to 1.0 at once, not a ramp.
    Advance(127 - 32);
    EXPECT_EQ(Time::TimeScale(), 0.2f);
    EXPECT_EQ(ScaleAfter(1), 1.0f);
    EXPECT_THAT(scale_events_, ElementsAre(ramp_end, frame_));
    EXPECT_EQ(manager_->RunningRoutineCount(), 0u);
}

TEST_F(GameManagerTest, AZeroRampSetsTheScaleAtOnceAndNoTimerRestoresIt) {
    GameManager::ChangeTimeScale(0.3f, 0.0f, 0.0f);
    EXPECT_EQ(Time::TimeScale(), 0.3f);
    Advance(400);
    EXPECT_EQ(Time::TimeScale(), 0.3f);
    EXPECT_EQ(scale_events_.size(), 1u);
}

TEST_F(GameManagerTest, ALaterRampBackToNormalStillEndsWithTheEarlierTimer) {
    GameManager::ChangeTimeScale(0.2f, 0.5f, 2.0f);
    Advance(64);  // one real second: the ramp down is over
    EXPECT_EQ(Time::TimeScale(), 0.2f);
    GameManager::ChangeTimeScale(1.0f, 0.5f, 0.0f);  // a stage was cleared
    EXPECT_NEAR(ScaleAfter(16), 0.2f + 0.8f * 16.0f / 32.0f, 1e-6f);
    EXPECT_EQ(ScaleAfter(17), 1.0f);
    // The restore timer fires 2 s after the first call and stops whatever still runs.
    GameManager::ChangeTimeScale(0.5f, 4.0f, 0.0f);  // a long ramp, cut short by it
    Advance(128 - 64 - 33 - 1);
    EXPECT_LT(Time::TimeScale(), 1.0f);
    EXPECT_EQ(ScaleAfter(1), 1.0f);
    EXPECT_EQ(manager_->RunningRoutineCount(), 0u);
    EXPECT_EQ(ScaleAfter(10), 1.0f);
}

TEST_F(GameManagerTest, GameOverDuringSlowMotionRestoresNormalSpeedOverATenthOfASecond) {
    std::vector<GameStatus> heard;
    GameManager::OnChangeGameStatus.Add([&](GameStatus status) { heard.push_back(status); });
    GameManager::ChangeTimeScale(0.2f, 0.0f, 0.0f);
    GameManager::ChangeGameStatus(GameStatus::gameover);
    EXPECT_EQ(GameManager::Status, GameStatus::gameover);
    EXPECT_THAT(heard, ElementsAre(GameStatus::gameover));
    // 0.1 s is 6.4 frames: seven steps after the call, the scale is exactly 1.
    Advance(6);
    EXPECT_LT(Time::TimeScale(), 1.0f);
    EXPECT_GT(Time::TimeScale(), 0.2f);
    EXPECT_EQ(ScaleAfter(1), 1.0f);
}

TEST_F(GameManagerTest, EveryChangeIsRaisedEvenToTheSameStatus) {
    std::vector<std::string> heard;
    GameManager::OnChangeGameStatus.Add(
        [&](GameStatus s) { heard.push_back("a:" + GameStatusName(s)); });
    GameManager::OnChangeGameStatus.Add(
        [&](GameStatus s) { heard.push_back("b:" + GameStatusName(s)); });
    GameManager::ChangeGameStatus(GameStatus::playing);
    GameManager::ChangeGameStatus(GameStatus::playing);
    EXPECT_THAT(heard, ElementsAre("a:playing", "b:playing", "a:playing", "b:playing"));
}

TEST_F(GameManagerTest, TheInterstitialTriggerAsksOnceForEachEndedLevelOnly) {
    std::vector<GameStatus> asked;
    GameManager::InterstitialTrigger = [&] { asked.push_back(GameManager::Status); };
    for (GameStatus status : {GameStatus::playing, GameStatus::win, GameStatus::pause,
                              GameStatus::gameover, GameStatus::playing})
        GameManager::ChangeGameStatus(status);
    EXPECT_THAT(asked, ElementsAre(GameStatus::win, GameStatus::gameover));
}

TEST_F(GameManagerTest, TurnOnSlowMotionUsesItsFields) {
    auto* slow = Make("Slow")->AddComponent<GameOverSlowMoScript>();
    slow->SlowMotionScale = 0.25f;
    slow->TimeToSlowDown = 0.0f;
    slow->SLowMotionDuration = 1.0f;
    EXPECT_EQ(engine::InvokeOperation(slow->GetObject(), "TurnOnSlowMotion"), 1);
    EXPECT_EQ(Time::TimeScale(), 0.25f);
    Advance(64);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

// Scenes with one object carrying a game manager each.
class GameManagerScenes : public GameWorld {
  protected:
    GameManagerScenes() {
        auto level = [](engine::Scene& scene, auto&) {
            scene.CreateObject("Game")->AddComponent<GameManager>();
            return true;
        };
        World().SetBuildList({{"one", "", level}, {"two", "", level}});
    }
};

TEST_F(GameManagerScenes, OneManagerSurvivesLoadsAndEachLoadPausesAtNormalSpeed) {
    ASSERT_TRUE(World().LoadSceneNow(0));
    Step();
    GameManager* first = GameManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    int raised = 0;
    GameManager::OnChangeGameStatus.Add([&](GameStatus) { ++raised; });
    std::size_t handlers = GameManager::OnChangeGameStatus.HandlerCount();
    GameManager::ChangeGameStatus(GameStatus::playing);
    GameManager::ChangeTimeScale(0.2f, 0.0f, 0.0f);
    raised = 0;

    World().LoadScene(1);
    Step();
    EXPECT_EQ(GameManager::Status, GameStatus::pause);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(raised, 0);
    Step();
    EXPECT_EQ(GameManager::Instance.Get(), first);
    EXPECT_EQ(World().FindAll<GameManager>().size(), 1u);  // the newcomer removed itself
    EXPECT_EQ(GameManager::OnChangeGameStatus.HandlerCount(), handlers);
}

}  // namespace
}  // namespace game_test
