#include "game/ui/popup_motion.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ui/ui_script.hpp"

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
        if (auto* disable = GetObject().GetComponent<ScoreDisable>()) disable->Disactivation();
        else GetObject().SetActive(false);
        return;
    }
    written_ = start_ + engine::Vec2{0.0f, RiseUnitsPerSecond * age_seconds_};
    rect->AnchoredPosition = written_;
    float fade_span = std::max(1e-3f, LifetimeSeconds * (1.0f - FadeFrom));
    float fade = (age_seconds_ - LifetimeSeconds * FadeFrom) / fade_span;
    SetAlpha(1.0f - std::clamp(fade, 0.0f, 1.0f));
}
