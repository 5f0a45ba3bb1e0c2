/*
 * Two components that tie scene objects to the game: one stays subscribed from creation to
 * destruction and toggles its target on the matching status, the other fills in its label once at
 * start.
 */
#include "game/ui/screen_rules.hpp"

#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"

void ShowOnGameStatus::OnCreated() {
    GameManager::OnChangeGameStatus.Add(this, &ShowOnGameStatus::StatusChanged);
}

void ShowOnGameStatus::OnDestroyed() {
    GameManager::OnChangeGameStatus.Remove(this, &ShowOnGameStatus::StatusChanged);
}

void ShowOnGameStatus::StatusChanged(GameStatus status) {
    if (status != Status) return;
    if (engine::Object* target = Target.Get()) target->SetActive(Visible);
}

void LevelNumberText::OnStart() {
    auto* text = GetObject().GetComponent<engine::Text>();
    LevelManager* levels = GetObject().GetWorld().FindFirst<LevelManager>();
    if (!text || !levels) return;
    // With the default prefix, real index 0 gives "LEVEL 1".
    int32_t real_index = levels->GetRealIndex();
    if (real_index < 0) return;
    text->Content = Prefix + std::to_string(real_index + 1);
}
