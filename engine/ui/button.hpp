#pragma once
// A button: a click (press and release over it) calls the operations bound in
// data, then the listeners added in code. Graphics on the same object are tinted
// with the colour of its state.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/data/operation_binding.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {

class Button : public Component, public PointerHandler {
  public:
    bool Interactable = true;
    engine::Color NormalColor;
    engine::Color PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    engine::Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<OperationBinding> OnClick;

    // Code-side listeners, called after the bindings (SwitchGameStateButton and
    // friends bind themselves here). Copies of a button start without listeners.
    Event<>& Clicked() { return listeners_.clicked; }

    // Interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    // The tint for its graphics now; TintFor when the canvas groups above are known.
    engine::Color CurrentTint() const { return TintFor(GroupsAllowInteraction(GetObject())); }
    engine::Color TintFor(bool groups_allow_interaction) const;
    // What a click does: the bindings, then the listeners. Ignored while not interactable.
    void Click();

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
    void OnPointerClick(const PointerEventData&) override { Click(); }

  protected:
    void OnDisabled() override { pressed_ = false; }

  private:
    struct Listeners {
        Listeners() = default;
        Listeners(const Listeners&) {}
        Listeners& operator=(const Listeners&) = delete;
        Event<> clicked;
    };
    Listeners listeners_;
    bool pressed_ = false;
};

}  // namespace engine
