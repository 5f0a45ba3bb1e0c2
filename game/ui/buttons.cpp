#include "game/ui/buttons.hpp"

#include "game/flow/game_manager.hpp"

namespace UI {
namespace {

// The Button on `self`'s object, with `clicked` added to its listeners; null
// (and nothing bound) when the object has no button.
template <class C>
engine::Button* BindToOwnButton(C* self, void (C::*clicked)()) {
    auto* button = self->GetObject().template GetComponent<engine::Button>();
    if (button) button->Clicked().Add(self, clicked);
    return button;
}

}  // namespace

void SwitchGameStateButton::OnCreated() {
    _button = BindToOwnButton(this, &SwitchGameStateButton::Clicked);
}

void SwitchGameStateButton::Clicked() {
    GameManager::ChangeGameStatus(GameStatus::playing);
}

void SwitchVisibilityButton::OnCreated() {
    _button = BindToOwnButton(this, &SwitchVisibilityButton::Clicked);
}

void SwitchVisibilityButton::Clicked() {
    if (engine::Object* shown = target.Get()) shown->SetActive(visibility);
}

}  // namespace UI
