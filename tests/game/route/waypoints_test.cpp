// The route: waypoints, stages, completion and distances.

#include "route_fixture.hpp"

namespace game_test {
namespace {

using engine::Vec3;

class Waypoints : public RouteWorld {};

TEST_F(Waypoints, AStageIsWokenClearedThenTheRouteMovesOnUntilItIsWon) {
    Make("Player", level_)->AddComponent<StandInController>();
    WaypointScript* a = AddWaypoint({0, 0, 0}, 2, 0.5f);
    WaypointScript* b = AddWaypoint({3, 4, 0}, 1);
    WaypointScript* c = AddWaypoint({3, 4, 12}, 1);
    FinishRoute();
    Step();
    WaypointsManager* route = Manager();
    EXPECT_FLOAT_EQ(route->Distance(), 17.0f);
    auto a_enemies = StageOf(a)->GetObject().GetComponentsInChildren<StandInEnemy>();
    ASSERT_EQ(a_enemies.size(), 2u);
    // Behind the menu the first stop waits; the play press wakes it, once.
    EXPECT_EQ(a_enemies[0]->runs, 0);
    GameManager::ChangeGameStatus(GameStatus::playing);
    GameManager::ChangeGameStatus(GameStatus::pause);
    GameManager::ChangeGameStatus(GameStatus::playing);
    EXPECT_EQ(a_enemies[0]->runs, 1);
    EXPECT_EQ(a_enemies[0]->player.Get(), World().FindObject("Player"));
    EXPECT_EQ(StageOf(b)->GetObject().GetComponentInChildren<StandInEnemy>()->runs, 0);

    ClearStage(a);
    EXPECT_EQ(FramesUntilCompletion(100), 32);  // 0.5 s of scaled time, then the event
    EXPECT_EQ(route->NextWaypoint(), b);
    EXPECT_FLOAT_EQ(route->TravelledDistance(), 5.0f);
    route->PlayerArrived();
    EXPECT_EQ(StageOf(b)->GetObject().GetComponentInChildren<StandInEnemy>()->runs, 1);
    EXPECT_EQ(route->NextWaypoint(), c);
    EXPECT_FLOAT_EQ(route->TravelledDistance(), 17.0f);
    EXPECT_EQ(route->NextWaypoint(), nullptr);
    EXPECT_EQ(GameManager::Status, GameStatus::win);
    EXPECT_EQ(route->CurrentWaypoint.Get(), nullptr);
}

TEST_F(Waypoints, AnEmptyStageWaitsItsDelayTwice) {
    AddWaypoint({0, 0, 0}, 0, 1.0f);
    AddWaypoint({0, 0, 5}, 0);
    FinishRoute();
    Step();
    EXPECT_EQ(FramesUntilCompletion(200), -1);  // the menu holds the first stop
    GameManager::ChangeGameStatus(GameStatus::playing);
    // Arrival at the play press, between frames; 1 s of delay (64 frames), then 1 s more.
    EXPECT_EQ(FramesUntilCompletion(400), 128);
}

TEST_F(Waypoints, ReportsOfOtherStagesOrAfterWinningChangeNothing) {
    WaypointScript* a = AddWaypoint({0, 0, 0}, 1);
    WaypointScript* b = AddWaypoint({0, 0, 5}, 1);
    FinishRoute();
    Step();
    ClearStage(b);  // not the current waypoint's stage
    EXPECT_EQ(FramesUntilCompletion(10), -1);
    GameManager::ChangeGameStatus(GameStatus::win);
    ClearStage(a);
    EXPECT_EQ(FramesUntilCompletion(10), -1);
}

TEST_F(Waypoints, RemovingAnUnlistedObjectStillReportsAnEmptyStage) {
    WaypointScript* a = AddWaypoint({0, 0, 0}, 1);
    FinishRoute();
    Step();
    ClearStage(a);
    EXPECT_EQ(FramesUntilCompletion(5), 1);                // no delay: on the next frame
    StageOf(a)->RemoveEnemy(World().FindObject("Route"));  // not an entry
    EXPECT_EQ(FramesUntilCompletion(5), 1);
    EXPECT_TRUE(StageOf(a)->Enemies.empty());
}

TEST_F(Waypoints, AStageClearedDuringSlowMotionRampsBackThenWaitsItsDelay) {
    WaypointScript* a = AddWaypoint({0, 0, 0}, 1, 1.0f);
    a->SlowMotion = true;
    a->SlowMotionScale = 0.2f;
    a->SlowMotionTimeToSlowDown = 0.0f;
    FinishRoute();
    Step();
    GameManager::ChangeGameStatus(GameStatus::playing);
    Step();
    EXPECT_EQ(engine::Time::TimeScale(), 0.2f);
    ClearStage(a);
    Step(32);  // half a second of real time: the ramp back is over
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(completions_, 0);
    // 1 s of scaled time after the report: the ramp's slow frames counted less, so
    // fewer than 64 real frames remain, but more than the 32 a full speed would leave.
    int frames = FramesUntilCompletion(64);
    EXPECT_GT(frames, 32);
    EXPECT_LT(frames, 64);
}

TEST_F(Waypoints, AWaypointWithoutAStageHaltsTheRoute) {
    AddWaypoint({0, 0, 0}, -1);
    AddWaypoint({0, 0, 5}, 1);
    FinishRoute();
    EXPECT_EQ(FramesUntilCompletion(200), -1);
}

TEST_F(Waypoints, MarkersAreHiddenInPlay) {
    WaypointScript* a = AddWaypoint({0, 0, 0}, 1);
    a->GetObject().AddComponent<engine::MeshRenderer>();
    engine::Object* arrow = Make("Arrow", &a->GetObject());
    arrow->SetTag("Arrow");
    auto* arrow_mesh = arrow->AddComponent<engine::MeshRenderer>();
    engine::Object* landing = Make("Landing", &a->GetObject());
    landing->SetTag("JumpingPoint");
    landing->AddComponent<engine::MeshRenderer>();
    FinishRoute();
    Manager()->TurnOffInGame = true;
    Step();
    EXPECT_FALSE(a->GetObject().GetComponent<engine::MeshRenderer>()->Enabled());
    EXPECT_FALSE(arrow_mesh->Enabled());
    EXPECT_FALSE(landing->GetComponent<engine::MeshRenderer>()->Enabled());
    EXPECT_EQ(a->JumpingPoint.Get(), landing);
    EXPECT_EQ(a->Stage.Get(), StageOf(a));
}

TEST_F(Waypoints, RoutesThatAreNotQuiteRoutesDoNotFail) {
    Make("Decoration", Route());  // a child without a WaypointScript
    AddWaypoint({0, 0, 0}, 0);
    FinishRoute();
    Step();
    EXPECT_EQ(Manager()->Waypoints.size(), 1u);
    EXPECT_EQ(Manager()->FirstWaypoint(), Manager()->Waypoints[0].Get());

    world_ = std::make_unique<engine::World>();
    GameManager::ResetStatics();
    route_ = Make("Empty route");
    level_ = nullptr;
    auto* empty = route_->AddComponent<WaypointsManager>();
    Step(3);
    EXPECT_EQ(empty->FirstWaypoint(), nullptr);
    EXPECT_EQ(empty->Distance(), 0.0f);
    EXPECT_EQ(empty->NextWaypoint(), nullptr);
}

}  // namespace
}  // namespace game_test
