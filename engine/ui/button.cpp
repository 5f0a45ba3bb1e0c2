/*
 * Decides whether a button reacts, which tint it shows and what a click runs. A press is recorded
 * only while the button is interactable, and TintFor() lets the disabled colour win over it.
 */
#include "engine/ui/button.hpp"

#include "engine/core/object.hpp"

namespace engine {

bool Button::IsInteractable() const {
    return Interactable && GroupsAllowInteraction(GetObject());
}

Color Button::TintFor(bool groups_allow_interaction) const {
    if (!Interactable || !groups_allow_interaction) return DisabledColor;
    return pressed_ ? PressedColor : NormalColor;
}

void Button::Click() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    for (const OperationBinding& binding : OnClick)
        binding.Invoke();
    listeners_.clicked.Raise();
}

void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
}

}  // namespace engine
