#pragma once
// A small crosshair where the player last aimed: on every aimed touch
// (PlayerController::OnTapLocation, screen pixels) the `Mark` widget moves to
// that point and shows at full strength for `HoldSeconds`, then fades out over
// `FadeSeconds`, both in real time (slow motion does not hold it). It sits on a
// canvas of its own whose canvas group takes no pointer, so it never blocks a
// touch.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/canvas.hpp"

class AimMark : public engine::Component {
  public:
    engine::Ref<engine::Object> Mark;  // a RectTransform anchored at the canvas's bottom left
    float HoldSeconds = 0.35f;
    float FadeSeconds = 0.45f;

    // Shows the mark at a screen point (pixels, origin bottom left).
    void ShowAt(engine::Vec3 screen_point);
    float Strength() const;  // 1 while held, falling to 0

  protected:
    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void Apply();
    engine::Ref<engine::CanvasGroup> group_;
    float since_ = 1e9f;  // real seconds since the last aim
};
