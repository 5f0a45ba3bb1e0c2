// What the player feels of the fight: the shots left, the red flash and the
// camera's shake when the character is shot, the marker where a shot struck.

#include <gmock/gmock.h>

#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/route/player_controller.hpp"
#include "game/ui/hit_feedback.hpp"
#include "game/ui/money_for_hits.hpp"
#include "game_ui_fixture.hpp"

namespace game_test {
namespace {

class HitFeedbackTest : public GameUiWorld {
  protected:
    HitFeedbackTest() {
        MakeGameManager();
        engine::Object* player = Make("Player");
        player_ = player->AddComponent<PlayerController>();
        // A limit of 2 gives three hearts: the row is one longer than the limit.
        player_->AmountOfEnemyShotsBeforeDie = 2;
        camera_ = Make("Camera", player);
        // A rest position away from zero, so that a shake which ended at the origin instead of at
        // rest would be noticed.
        camera_->transform.SetLocalPosition({0, 1.6f, 0.2f});
        player_->MainCamera = camera_->AddComponent<engine::Camera>();
        canvas_ = MakeCanvas();
    }

    PlayerController* player_ = nullptr;
    engine::Object* camera_ = nullptr;
    engine::Object* canvas_ = nullptr;
};

TEST_F(HitFeedbackTest, TheHeartsCountTheShotsLeftAtThisStop) {
    auto* text = Make("Hearts", canvas_)->AddComponent<engine::Text>();
    text->GetObject().AddComponent<ShotsLeftText>();
    // Full hearts are 3 less the shots, held at zero: 1 shot leaves two, 3 leave none, and 7 still
    // draw three empty ones instead of a negative count. The row keeps its length throughout.
    const std::pair<int, const char*> cases[] = {
        {0, "♥♥♥"}, {1, "♥♥♡"}, {3, "♡♡♡"}, {7, "♡♡♡"}, {0, "♥♥♥"}};  // set off: full again
    for (auto [shots, hearts] : cases) {
        player_->time_shot = shots;
        Step();
        EXPECT_EQ(text->Content, hearts) << shots;
    }
}

TEST_F(HitFeedbackTest, EachShotFlashesTheEdgesAndShakesTheCameraBackToRest) {
    engine::Object* edges = Make("Edges", canvas_);
    auto* group = edges->AddComponent<engine::CanvasGroup>();
    edges->AddComponent<HitFlash>();
    Step();
    // Taken after the first step, before any shot, as the position the shake must return to.
    const engine::Vec3 rest = camera_->transform.LocalPosition();
    EXPECT_FLOAT_EQ(group->Alpha, 0.0f);
    player_->GetShot();
    Step(3);
    EXPECT_GT(group->Alpha, 0.5f);
    EXPECT_GT(glm::distance(camera_->transform.LocalPosition(), rest), 0.0f);
    // The shake moves the camera but stays within 0.05 units of rest.
    EXPECT_LT(glm::distance(camera_->transform.LocalPosition(), rest), 0.05f);
    Step(30);  // half a second: over
    EXPECT_FLOAT_EQ(group->Alpha, 0.0f);
    // Compared exactly, not nearly: offsets left over from one shake would add up over many shots.
    EXPECT_EQ(camera_->transform.LocalPosition(), rest);
    // Setting off clears the counter: no flash for that.
    player_->time_shot = 0;
    Step();
    EXPECT_FLOAT_EQ(group->Alpha, 0.0f);
}

TEST_F(HitFeedbackTest, TheMarkerShowsWhereAShotStruckLargerForTheHead) {
    engine::Object* marker = Make("Marker", canvas_);
    auto* rect = marker->AddComponent<engine::RectTransform>();
    auto* group = marker->AddComponent<engine::CanvasGroup>();
    marker->AddComponent<HitMarker>();
    Step();
    EXPECT_FLOAT_EQ(group->Alpha, 0.0f);
    // The location comes first and the strike second. The tap alone says where, and the strike
    // then shows the marker at that last location.
    PlayerController::OnTapLocation.Raise({400, 700, 0});
    EnemyLimb::OnStruck.Raise(false);
    Step();
    EXPECT_GT(group->Alpha, 0.5f);
    EXPECT_EQ(rect->ScreenRect().Center(), engine::Vec2(400, 700));
    const float body = rect->ScreenRect().Size().x;
    // True stands for a head strike, false for a body one. Both sizes are read one frame after
    // their strike, so they are compared at the same age.
    EnemyLimb::OnStruck.Raise(true);
    Step();
    EXPECT_GT(rect->ScreenRect().Size().x, body);
    Step(20);
    EXPECT_FLOAT_EQ(group->Alpha, 0.0f);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

class MoneyForHitsTest : public GameUiWorld {};

// The two scoring events pay 3 between them, taking the store from 10 to 13. A payment for the
// strike as well would push the total past that.
TEST_F(MoneyForHitsTest, ScoringHitsPayIntoTheStore) {
    engine::Object* object = Make("Screens");
    object->AddComponent<PlayerDataManager>()->StartingMoney = 10;
    object->AddComponent<MoneyForHits>();
    // Lets the starting money reach the store before the hits add to it.
    Step();
    EnemyLimb::OnLimbHit.Raise();
    EnemyLimb::OnHeadshot.Raise();
    EnemyLimb::OnStruck.Raise(true);  // a strike that scores nothing pays nothing
    // Read without another step, so the payment must be written as the events are raised.
    EXPECT_EQ(engine::Store::GetInt("Money"), 13);
}

}  // namespace
}  // namespace game_test
