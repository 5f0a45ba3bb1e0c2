// The aim mark: it moves to each aimed point, shows, fades in real time after a
// moment, and its canvas group takes no pointer.

#include "game/route/aim_mark.hpp"

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/route/player_controller.hpp"
#include "headless_world.hpp"

namespace {

class AimMarkTest : public testing_support::HeadlessWorld {};

TEST_F(AimMarkTest, FollowsEachAimAndFadesAfterAMoment) {
    engine::Screen::SetSize(720, 1280);
    engine::Object* root = Make("Aim Mark");
    auto* canvas = root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::RectTransform>();
    auto* group = root->AddComponent<engine::CanvasGroup>();
    group->ReceivesPointerEvents = false;
    engine::Object* mark = Make("Mark", root);
    auto* rect = mark->AddComponent<engine::RectTransform>();
    rect->AnchorMin = rect->AnchorMax = {0, 0};
    auto* aim = root->AddComponent<AimMark>();
    aim->Mark = mark;
    aim->HoldSeconds = 0.25f;
    aim->FadeSeconds = 0.5f;
    Step();
    EXPECT_EQ(group->Alpha, 0.0f);  // nothing aimed yet

    PlayerController::OnTapLocation.Raise({360, 300, 0});
    const float scale = canvas->ScaleFor(720, 1280);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition.x, 360 / scale);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition.y, 300 / scale);
    EXPECT_EQ(group->Alpha, 1.0f);
    Step(30);  // 0.5 s: held 0.25, then half way through the fade
    EXPECT_NEAR(group->Alpha, 0.5f, 0.05f);
    Step(30);
    EXPECT_EQ(group->Alpha, 0.0f);
    // A new aim shows it again, at the new point.
    PlayerController::OnTapLocation.Raise({100, 900, 0});
    EXPECT_EQ(group->Alpha, 1.0f);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition.y, 900 / scale);
}

}  // namespace
