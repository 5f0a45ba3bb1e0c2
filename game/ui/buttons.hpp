#pragma once
// Buttons that bind themselves to the click of the Button on their own object
// when they are created; they expose no operation.

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"

namespace UI {

// Starts play: every click sets the status to `playing`, also while already
// playing (the status change is raised again).
class SwitchGameStateButton : public engine::Component {
  public:
    bool isPlay = false;  // kept for data; no behaviour reads it

  protected:
    void OnCreated() override;

  private:
    void Clicked();

    engine::Ref<engine::Button> _button;
};

// Shows `target` on click when `visibility` is set, hides it otherwise.
class SwitchVisibilityButton : public engine::Component {
  public:
    bool visibility = false;
    engine::Ref<engine::Object> target;

  protected:
    void OnCreated() override;

  private:
    void Clicked();

    engine::Ref<engine::Button> _button;
};

}  // namespace UI
