/*
 * Moves a pop-up upwards from where it was placed, fades it and ends it after its lifetime. Each
 * frame compares the position with the one last written here; a difference means somebody else
 * moved the pop-up, and the motion restarts from the new place.
 */
#include "game/ui/popup_motion.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ui/ui_script.hpp"

namespace {

// A pop-up placed near a side of the screen shows whole: its centre is kept
// half its width from the parent's sides (placed from the parent's bottom left).
engine::Vec2 KeptInside(const engine::RectTransform& rect, engine::Vec2 at) {
    const engine::Object* parent = rect.GetObject().Parent();
    const auto* area = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    if (!area || area->CanvasScale() <= 0.0f || rect.AnchorMin != engine::Vec2{0.0f}) return at;
    float half = rect.SizeDelta.x * 0.5f;
    float width = area->Size().x;
    // A 200 unit wide pop-up in a 1080 unit parent keeps its centre between 100 and 980. One wider
    // than its parent is left alone, since the clamp needs its lower bound below the upper.
    if (width > 2.0f * half) at.x = std::clamp(at.x, half, width - half);
    return at;
}

}  // namespace

void PopUpMotion::OnEnabled() {
    if (auto* rect = GetObject().GetComponent<engine::RectTransform>())
        Restart(rect->AnchoredPosition);
}

void PopUpMotion::Restart(engine::Vec2 from) {
    start_ = written_ = from;
    age_seconds_ = 0.0f;
    SetAlpha(1.0f);
}

void PopUpMotion::SetAlpha(float alpha) {
    if (auto* group = GetObject().GetComponent<engine::CanvasGroup>()) group->Alpha = alpha;
}

void PopUpMotion::OnFrame() {
    auto* rect = GetObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    if (rect->AnchoredPosition != written_) Restart(rect->AnchoredPosition);
    age_seconds_ += engine::Time::RealDeltaTime();
    if (age_seconds_ >= LifetimeSeconds) {
        if (auto* disable = GetObject().GetComponent<ScoreDisable>())
            disable->Disactivation();
        else
            GetObject().SetActive(false);
        return;
    }
    // Computed from the start and the whole age, not added to the last position, so the sideways
    // clamp never feeds back into the path.
    written_ = KeptInside(*rect, start_ + engine::Vec2{0.0f, RiseUnitsPerSecond * age_seconds_});
    rect->AnchoredPosition = written_;
    // With the defaults the fade spans 0.4 s, so at 0.6 s the opacity is 0.5. The floor avoids
    // dividing by zero when FadeFrom is 1.
    float fade_span = std::max(1e-3f, LifetimeSeconds * (1.0f - FadeFrom));
    float fade = (age_seconds_ - LifetimeSeconds * FadeFrom) / fade_span;
    SetAlpha(1.0f - std::clamp(fade, 0.0f, 1.0f));
}
