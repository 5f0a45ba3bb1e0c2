#pragma once
// How a score pop-up shows: it rises and fades out over its lifetime, then
// switches itself off through the ScoreDisable on its object. A pop-up moved
// while it shows (its pool came round to it again) starts over from there. One
// placed near a side of the screen is shown whole, moved in from the edge.
// Real time: a slow motion does not leave words hanging on the screen.

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

class PopUpMotion : public engine::Component {
  public:
    float LifetimeSeconds = 0.8f;       // real seconds on screen
    float RiseUnitsPerSecond = 160.0f;  // canvas units upwards
    float FadeFrom = 0.5f;              // fraction of the lifetime after which it fades

  protected:
    void OnEnabled() override;
    void OnFrame() override;

  private:
    void Restart(engine::Vec2 from);
    void SetAlpha(float alpha);

    engine::Vec2 start_{0.0f};
    engine::Vec2 written_{0.0f};  // where this component last put it
    float age_seconds_ = 0.0f;
};
