/*
 * Moves a mark to each aimed point and derives its opacity from the real time since then. ShowAt
 * resets that time, OnFrame lets it grow, and both end in Apply, which writes Strength to the
 * canvas group. The static tap event is joined at creation and left at destruction, so it does not
 * keep calling a dead component.
 */
#include "game/route/aim_mark.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/route/player_controller.hpp"

void AimMark::OnCreated() {
    PlayerController::OnTapLocation.Add(this, &AimMark::ShowAt);
}

void AimMark::OnDestroyed() {
    PlayerController::OnTapLocation.Remove(this, &AimMark::ShowAt);
}

void AimMark::OnStart() {
    group_ = GetComponent<engine::CanvasGroup>();
    Apply();
}

float AimMark::Strength() const {
    if (since_ <= HoldSeconds) return 1.0f;
    // Avoids dividing by zero: without a fade the mark vanishes right after the hold. With the
    // default times, 0.575 s gives 1 - 0.225 / 0.45 = 0.5.
    if (FadeSeconds <= 0.0f) return 0.0f;
    return std::clamp(1.0f - (since_ - HoldSeconds) / FadeSeconds, 0.0f, 1.0f);
}

void AimMark::ShowAt(engine::Vec3 screen_point) {
    since_ = 0.0f;
    engine::Object* mark = Mark.Get();
    auto* canvas = GetComponent<engine::Canvas>();
    if (mark && canvas) {
        if (auto* rect = mark->GetComponent<engine::RectTransform>()) {
            float scale = canvas->ScaleFor(engine::Screen::Width(), engine::Screen::Height());
            // Anchored positions are in canvas units, so pixels are divided by the canvas scale:
            // at scale 2, pixel 300 becomes 150.
            rect->AnchoredPosition = engine::Vec2{screen_point.x, screen_point.y} / scale;
        }
    }
    Apply();
}

void AimMark::OnFrame() {
    if (since_ < 1e9f) since_ += engine::Time::RealDeltaTime();
    Apply();
}

void AimMark::Apply() {
    if (engine::CanvasGroup* group = group_.Get()) group->Alpha = Strength();
}
