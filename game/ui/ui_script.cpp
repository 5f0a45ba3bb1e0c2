/*
 * Switches the level's screens and shows score pop-ups in answer to game events. Status changes
 * choose the screens, while hits take the next object from a pool and place it at the last
 * recorded tap. That tap must arrive before the hit it causes, or the pop-up lands at the previous
 * one. The button operations change the game status, swap the shop with the menu, or pass the
 * request to the level manager. The finish sound listens to the same status event on its own.
 */
#include "game/ui/ui_script.hpp"

#include "engine/input/pointer.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/enemies/explosive_barrel.hpp"
#include "game/enemies/target_script.hpp"
#include "game/flow/game_manager.hpp"
#include "game/progression/save_progress_window.hpp"
#include "game/route/player_controller.hpp"

namespace {

void SetShown(const engine::Ref<engine::Object>& screen, bool shown) {
    if (engine::Object* object = screen.Get()) object->SetActive(shown);
}

}  // namespace

// Limb hits and fallen targets share the Score pool; explosions have their own.
void UIScript::Subscribe(bool add) {
    // The events are static and outlive this object, so each handler added here needs the same
    // pair in the removal list below. A new subscription has to go into both.
    if (add) {
        GameManager::OnChangeGameStatus.Add(this, &UIScript::ChangeScreenStatus);
        PlayerController::OnTapLocation.Add(this, &UIScript::CurrentTapLocation);
        EnemyLimb::OnHeadshot.Add(this, &UIScript::DisplayHeadshotScore);
        EnemyLimb::OnLimbHit.Add(this, &UIScript::DisplayTargetScore);
        TargetScript::OnTargetHit.Add(this, &UIScript::DisplayTargetScore);
        ExplosiveBarrel::OnExplosion.Add(this, &UIScript::DisplayTargetScoreExplosion);
        return;
    }
    GameManager::OnChangeGameStatus.Remove(this, &UIScript::ChangeScreenStatus);
    PlayerController::OnTapLocation.Remove(this, &UIScript::CurrentTapLocation);
    EnemyLimb::OnHeadshot.Remove(this, &UIScript::DisplayHeadshotScore);
    EnemyLimb::OnLimbHit.Remove(this, &UIScript::DisplayTargetScore);
    TargetScript::OnTargetHit.Remove(this, &UIScript::DisplayTargetScore);
    ExplosiveBarrel::OnExplosion.Remove(this, &UIScript::DisplayTargetScoreExplosion);
}

void UIScript::OnStart() {
    Levels = GetObject().GetWorld().FindFirst<LevelManager>();
    Subscribe(true);
    score_current_index = 0;
    headshot_current_index = 0;
    // These three screens get a known state whatever the scene was saved with; the HUD, the
    // game-over screen and the starting overlay keep their authored state.
    SetShown(SaveProgressScreen, false);
    SetShown(Shop, false);
    SetShown(MainMenu, true);
}

void UIScript::OnDestroyed() {
    Subscribe(false);
}

void UIScript::OnFrame() {
    engine::Object* overlay = StartingScreen.Get();
    // A press outside play leaves the overlay up, and once it is hidden the pointer is no longer
    // polled.
    if (!overlay || !overlay->ActiveSelf() || GameManager::Status != GameStatus::playing) return;
    if (engine::PointerInput::Of(GetObject().GetWorld()).Down()) overlay->SetActive(false);
}

void UIScript::Play() {
    // Touches no screen itself: the menu gives way to the HUD in ChangeScreenStatus when the
    // status event arrives.
    GameManager::ChangeGameStatus(GameStatus::playing);
}

void UIScript::OpenShop() {
    SetShown(Shop, true);
    SetShown(MainMenu, false);
}

void UIScript::CloseShop() {
    SetShown(Shop, false);
    SetShown(MainMenu, true);
}

void UIScript::NextLevel() {
    // Without a level manager in the scene the request does nothing. SkipProgress and
    // LoadNextLevel end up here as well.
    if (LevelManager* levels = Levels.Get()) levels->LoadNextLevel();
}

void UIScript::SkipProgress() {
    NextLevel();
}

void UIScript::LoadNextLevel() {
    NextLevel();
}

void UIScript::ReloadLevel() {
    if (LevelManager* levels = Levels.Get()) levels->ReloadLevel();
}

void UIScript::ChangeScreenStatus(GameStatus status) {
    switch (status) {
        case GameStatus::playing:
            SetShown(MainMenu, false);
            SetShown(HUD, true);
            break;
        case GameStatus::win:
            SetShown(SaveProgressScreen, true);
            // The component is looked for on the screen's own object; a screen without it is shown
            // but not filled in.
            if (engine::Object* screen = SaveProgressScreen.Get())
                if (auto* window = screen->GetComponent<SaveProgressWindow>()) window->ShowButton();
            SetShown(HUD, false);
            break;
        case GameStatus::gameover:
            SetShown(GameOverScreen, true);
            break;
        case GameStatus::pause:
            break;
    }
}

void UIScript::CurrentTapLocation(engine::Vec3 location) {
    TapLocation = location;
}

void UIScript::DisplayTargetScore() {
    ShowPopUp(Score, score_current_index, kScoreOffset);
}

void UIScript::DisplayHeadshotScore() {
    ShowPopUp(Headshot, headshot_current_index, kHeadshotOffset);
}

void UIScript::DisplayTargetScoreExplosion() {
    ShowPopUp(Explosion, explosion_current_index, kExplosionOffset);
}

// An empty pool, or an index left outside it, shows nothing rather than
// reading past the list.
void UIScript::ShowPopUp(std::vector<engine::Ref<engine::Object>>& pool, int32_t& index,
                         engine::Vec3 offset) {
    const auto size = static_cast<int32_t>(pool.size());
    if (index < 0 || index >= size) {
        // A stray index starts the circle again, and the first pop-up is shown by this same call.
        index = 0;
        if (size == 0) return;
    }
    // An empty slot shows nothing but still uses up its turn, so it cannot hold up the rest of the
    // pool.
    if (engine::Object* popup = pool[static_cast<std::size_t>(index)].Get()) {
        // The offset is added in screen pixels, before any canvas scaling: a headshot tapped at
        // (540, 900) is placed at (740, 1100).
        engine::Vec3 at = TapLocation + offset;
        // Placed before it is switched on, so whatever runs on activation starts from the new
        // spot.
        PlaceAtScreenPoint(*popup, {at.x, at.y});
        popup->SetActive(true);  // one still showing is only moved
    }
    // A pool of three goes 0, 1, 2, 0; a pool of one stays at 0 and reuses its object for each
    // hit.
    index = index < size - 1 ? index + 1 : 0;
}

void PlaceAtScreenPoint(engine::Object& widget, engine::Vec2 pixels) {
    auto* rect = widget.GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::Object* parent = widget.Parent();
    const auto* parent_rect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    engine::Vec2 origin{0.0f};
    float scale = rect->CanvasScale();
    // The parent's rectangle is used only once it has a scale. Until then the widget's own canvas
    // scale is taken, and the point is measured from the screen's corner.
    if (parent_rect && parent_rect->CanvasScale() > 0.0f) {
        origin = parent_rect->ScreenRect().min;
        scale = parent_rect->CanvasScale();
    }
    // Keeps the division below valid when neither rectangle has a scale yet; pixels then count as
    // canvas units.
    if (scale <= 0.0f) scale = 1.0f;
    // The anchored position is measured from the anchors, so both go to the parent's bottom-left
    // corner, the same corner that origin holds. Otherwise the authored anchors would shift the
    // result.
    rect->AnchorMin = rect->AnchorMax = {0.0f, 0.0f};
    // For pixels (740, 1100), a parent corner at (100, 200) and scale 2, this gives (320, 450).
    rect->AnchoredPosition = (pixels - origin) / scale;
}

void UISounds::OnStart() {
    GameManager::OnChangeGameStatus.Add(this, &UISounds::PlayFinishSound);
    // The source has to be found before Play, which stays silent without one.
    Source = GetObject().GetComponent<engine::AudioSource>();
    Play();
}

void UISounds::OnDestroyed() {
    GameManager::OnChangeGameStatus.Remove(this, &UISounds::PlayFinishSound);
}

void UISounds::PlayFinishSound(GameStatus status) {
    if (status == GameStatus::win) Play();
}

void UISounds::Play() {
    engine::AudioSource* source = Source.Get();
    if (source && FinishSound) source->PlayOneShot(FinishSound);
}

void ScoreDisable::Disactivation() {
    // Switched off rather than destroyed, the object stays in its pool, and ShowPopUp can bring it
    // out again.
    GetObject().SetActive(false);
}
