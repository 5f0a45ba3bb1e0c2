#include "engine/ui/button.hpp"

#include "engine/core/object.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

bool Button::IsInteractable() const {
    return Interactable && GroupsAllowInteraction(GetObject());
}

Color Button::CurrentTint() const {
    if (!IsInteractable()) return DisabledColor;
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
