// The character's walks and jumps between waypoints, in scaled time.

#include "engine/animation/register.hpp"
#include "engine/core/time.hpp"
#include "engine/data/content.hpp"
#include "route_fixture.hpp"

namespace game_test {
namespace {

using engine::Vec3;

class Movement : public RouteWorld {
  protected:
    // A player at the origin facing +z with the movement component and a stand-in
    // controller; no animation controller unless a test adds one.
    PlayerMovement* MakePlayer(float walking_speed) {
        player_ = Make("Player", level_);
        controller_ = player_->AddComponent<StandInController>();
        auto* movement = player_->AddComponent<PlayerMovement>();
        movement->WalkingSpeed = walking_speed;
        return movement;
    }

    // Frames until the character stops, counting the frame of departure as 1.
    int FramesUntilStopped(PlayerMovement* movement, int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            Step();
            if (!movement->Moving) return frame;
        }
        return -1;
    }

    engine::Object* player_ = nullptr;
    StandInController* controller_ = nullptr;
};

TEST_F(Movement, AWalkTakesDistanceOverSpeedOfScaledTime) {
    struct Case {
        float time_scale;
        int frames;  // 1/64 s frames from departure to the frame that reports arrival
    };
    for (const Case& c : {Case{1.0f, 160}, Case{0.5f, 320}}) {
        SCOPED_TRACE(c.time_scale);
        Restart();  // each row of the table in a world of its own
        PlayerMovement* movement = MakePlayer(4.0f);
        AddWaypoint({0, 0, 0}, 1);  // an enemy: nothing sends the character on but us
        WaypointScript* far = AddWaypoint({0, 0, 10}, 0);
        FinishRoute();
        Step();
        GameManager::ChangeGameStatus(GameStatus::playing);
        engine::Time::SetTimeScale(c.time_scale);
        Step();  // the new scale shapes the frames from here on
        movement->MovePlayer();
        ASSERT_TRUE(movement->Moving);
        EXPECT_EQ(FramesUntilStopped(movement, 1000), c.frames);
        EXPECT_EQ(player_->transform.Position(), far->GetTransform().Position());
    }
}

TEST_F(Movement, AWaypointWhereTheCharacterStandsIsReachedInTheSameFrame) {
    PlayerMovement* movement = MakePlayer(4.0f);
    AddWaypoint({0, 0, 0}, 1);
    AddWaypoint({0, 0, 0}, 1);
    FinishRoute();
    Step();
    GameManager::ChangeGameStatus(GameStatus::playing);
    int stopped = 0;
    PlayerMovement::OnPlayerStopped.Add([&] { ++stopped; });
    movement->MovePlayer();
    EXPECT_FALSE(movement->Moving);
    EXPECT_EQ(stopped, 1);
}

TEST_F(Movement, RequestsWhileMovingOrNotPlayingAreDropped) {
    PlayerMovement* movement = MakePlayer(2.0f);
    AddWaypoint({0, 0, 0}, 1);
    AddWaypoint({0, 0, 4}, 1);
    AddWaypoint({0, 0, 8}, 1);
    FinishRoute();
    Step();
    movement->MovePlayer();  // status is pause
    EXPECT_FALSE(movement->Moving);
    GameManager::ChangeGameStatus(GameStatus::playing);
    movement->MovePlayer();
    Step(10);
    movement->MovePlayer();  // still walking
    EXPECT_EQ(Manager()->current_index, 1);
}

TEST_F(Movement, TheCharacterTurnsGraduallyTowardsTheWaypointsOrientation) {
    PlayerMovement* movement = MakePlayer(4.0f);
    AddWaypoint({0, 0, 0}, 1);
    WaypointScript* turned = AddWaypoint({0, 0, 8}, 1);
    turned->GetTransform().SetEulerAngles({0, 90, 0});
    FinishRoute();
    Step();
    GameManager::ChangeGameStatus(GameStatus::playing);
    movement->MovePlayer();
    Step(64);  // half of the two-second walk
    EXPECT_NEAR(engine::ToEuler(player_->transform.Rotation()).y, 45.0f, 2.0f);
    EXPECT_NEAR(player_->transform.Position().z, 4.0f + 4.0f / 64, 1e-3f);
    FramesUntilStopped(movement, 200);
    EXPECT_NEAR(engine::ToEuler(player_->transform.Rotation()).y, 90.0f, 1e-3f);
}

TEST_F(Movement, AJumpFollowsItsPathAtConstantSpeedAndLands) {
    struct Case {
        float time_scale;
        int landing_frame;  // 1/64 s frames: 2 s of scaled time
        int halfway_frame;  // where 6 of the 12 units are behind
    };
    for (const Case& c : {Case{1.0f, 128, 64}, Case{0.5f, 256, 128}}) {
        SCOPED_TRACE(c.time_scale);
        Restart();  // each row of the table in a world of its own
        PlayerMovement* movement = MakePlayer(4.0f);
        AddWaypoint({0, 0, 0}, 1);
        WaypointScript* landing = AddWaypoint({0, 0, 12}, 1);
        auto path = std::make_shared<engine::BezierPath>();
        ASSERT_TRUE(path->SetControlPoints({{0, 0, 0}, {0, 0, 4}, {0, 0, 8}, {0, 0, 12}}));
        landing->Jump = true;
        landing->JumpSpeed = 6.0f;
        landing->JumpPath = path;
        FinishRoute();
        Step();
        GameManager::ChangeGameStatus(GameStatus::playing);
        engine::Time::SetTimeScale(c.time_scale);
        Step();
        int stopped_frame = -1;
        int frame = 0;
        PlayerMovement::OnPlayerStopped.Add([&] { stopped_frame = frame; });
        movement->MovePlayer();
        EXPECT_TRUE(movement->Jumping);
        for (frame = 1; frame <= 400 && movement->Moving; ++frame) {
            Step();
            if (frame == c.halfway_frame) {
                EXPECT_NEAR(player_->transform.Position().z, 6.0f, 1e-3f);
            }
        }
        EXPECT_EQ(stopped_frame, c.landing_frame);
        EXPECT_FALSE(movement->Jumping);
        EXPECT_NEAR(player_->transform.Position().z, 12.0f, 1e-3f);
        engine::EventRegistry::ResetAll();
    }
}

TEST_F(Movement, ClearingTheLastStageWinsAndStopsThePlayer) {
    PlayerMovement* movement = MakePlayer(4.0f);
    AddWaypoint({0, 0, 0}, 0);
    FinishRoute();
    Step();
    GameManager::ChangeGameStatus(GameStatus::playing);
    int moved = 0;
    PlayerMovement::OnPlayerMoved.Add([&] { ++moved; });
    Step(10);  // the empty stage's double delay of 0 passes; the route sends us on
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(GameManager::Status, GameStatus::win);
    EXPECT_EQ(controller_->stops, 1);
    EXPECT_EQ(movement->CurrentWaypoint.Get(), nullptr);
}

TEST_F(Movement, SpeedsOfZeroAndMissingPathsNeitherHangNorFail) {
    PlayerMovement* movement = MakePlayer(0.0f);
    AddWaypoint({0, 0, 0}, 1);
    AddWaypoint({0, 0, 10}, 0);  // an empty stage: the route sends the character on
    WaypointScript* pathless = AddWaypoint({0, 0, 20}, 0);
    pathless->Jump = true;
    FinishRoute();
    Step();
    GameManager::ChangeGameStatus(GameStatus::playing);
    movement->MovePlayer();
    EXPECT_FALSE(movement->Moving);  // a zero-speed walk arrives at once
    EXPECT_EQ(player_->transform.Position().z, 10.0f);
    Step(5);  // the next stage is empty: the route sends the character on
    EXPECT_EQ(player_->transform.Position().z, 20.0f);  // walked: there was no path
    EXPECT_FALSE(movement->Jumping);
}

TEST_F(Movement, TheAnimationBooleansFollowWalksAndJumps) {
    engine::RegisterAnimationTypes(engine::TypeRegistry::Global());
    engine::ContentLibrary content(World(), RAILSTRIKE_CONTENT);
    engine::Problems problems;
    auto controller = content.LoadAsset<engine::AnimationController>(
        "animations/controllers/player.json", problems);
    ASSERT_NE(controller, nullptr) << testing::PrintToString(problems.Formatted());
    PlayerMovement* movement = MakePlayer(8.0f);
    auto* animator = player_->AddComponent<engine::Animator>();
    animator->Controller = controller;
    AddWaypoint({0, 0, 0}, 1);
    WaypointScript* walk_to = AddWaypoint({0, 0, 4}, 1);
    WaypointScript* jump_to = AddWaypoint({0, 0, 10}, 1);
    auto path = std::make_shared<engine::BezierPath>();
    ASSERT_TRUE(path->SetControlPoints({{0, 0, 4}, {0, 2, 6}, {0, 2, 8}, {0, 0, 10}}));
    jump_to->Jump = true;
    jump_to->JumpSpeed = 8.0f;
    jump_to->JumpPath = path;
    FinishRoute();
    Step();
    GameManager::ChangeGameStatus(GameStatus::playing);

    movement->MovePlayer();
    EXPECT_TRUE(animator->GetBool("run"));
    EXPECT_FALSE(animator->GetBool("idle"));
    FramesUntilStopped(movement, 200);
    EXPECT_FALSE(animator->GetBool("run"));
    EXPECT_TRUE(animator->GetBool("idle"));
    EXPECT_EQ(player_->transform.Position(), walk_to->GetTransform().Position());

    ClearStage(walk_to);
    Step(2);  // the route sends the character on
    EXPECT_TRUE(movement->Jumping);
    EXPECT_TRUE(animator->GetBool("jump"));
    FramesUntilStopped(movement, 200);
    EXPECT_TRUE(animator->GetBool("land"));
    EXPECT_FALSE(animator->GetBool("jump"));
    // The landing clip's event stands the character up again.
    Step(30);
    EXPECT_FALSE(animator->GetBool("land"));
    EXPECT_TRUE(animator->GetBool("idle"));
    EXPECT_EQ(animator->Speed, GameManager::TimeScale);
}

}  // namespace
}  // namespace game_test
