/*
 * Registers the components of the game's screens: the screen switcher, sounds, pop-ups, payment
 * for hits, hit feedback and the pause menu. Fields expose tuning values and references to scene
 * data, operations expose methods by name. State that a component works out for itself while
 * running is not listed.
 */
#include "game/ui/register_screens.hpp"

#include "game/ui/hit_feedback.hpp"
#include "game/ui/money_for_hits.hpp"
#include "game/ui/pause_menu.hpp"
#include "game/ui/popup_motion.hpp"
#include "game/ui/ui_script.hpp"

void RegisterScreenTypes(engine::TypeRegistry& registry) {
    registry.Component<UIScript>()
        .Field("GameOverScreen", &UIScript::GameOverScreen)
        .Field("LevelCompleteScreen", &UIScript::LevelCompleteScreen)
        .Field("StartingScreen", &UIScript::StartingScreen)
        .Field("MainMenu", &UIScript::MainMenu)
        .Field("Shop", &UIScript::Shop)
        .Field("HUD", &UIScript::HUD)
        .Field("SaveProgressScreen", &UIScript::SaveProgressScreen)
        .Field("Score", &UIScript::Score)
        .Field("Headshot", &UIScript::Headshot)
        .Field("Explosion", &UIScript::Explosion)
        .Operation("Play", &UIScript::Play)
        .Operation("OpenShop", &UIScript::OpenShop)
        .Operation("CloseShop", &UIScript::CloseShop)
        .Operation("NextLevel", &UIScript::NextLevel)
        .Operation("SkipProgress", &UIScript::SkipProgress)
        .Operation("LoadNextLevel", &UIScript::LoadNextLevel)
        .Operation("ReloadLevel", &UIScript::ReloadLevel)
        .Operation("DisplayTargetScore", &UIScript::DisplayTargetScore)
        .Operation("DisplayHeadshotScore", &UIScript::DisplayHeadshotScore)
        .Operation("DisplayTargetScoreExplosion", &UIScript::DisplayTargetScoreExplosion);
    registry.Component<UISounds>().Field("FinishSound", &UISounds::FinishSound);
    // Pop-up motion calls this method directly when a pop-up's time is up, so that path does not
    // depend on the name registered here.
    registry.Component<ScoreDisable>().Operation("Disactivation", &ScoreDisable::Disactivation);
    // FadeFrom is a fraction of the lifetime, not seconds, so changing the lifetime moves the
    // start of the fade with it.
    registry.Component<PopUpMotion>()
        .Field("LifetimeSeconds", &PopUpMotion::LifetimeSeconds)
        .Field("RiseUnitsPerSecond", &PopUpMotion::RiseUnitsPerSecond)
        .Field("FadeFrom", &PopUpMotion::FadeFrom);
    // Player may be left unset: the component then takes the first PlayerDataManager it finds in
    // the world.
    registry.Component<MoneyForHits>()
        .Field("MoneyPerHit", &MoneyForHits::MoneyPerHit)
        .Field("MoneyPerHeadshot", &MoneyForHits::MoneyPerHeadshot)
        .Field("Player", &MoneyForHits::Player);
    // Full and Empty are appended whole, once per shot, so each may be longer than one character.
    registry.Component<ShotsLeftText>()
        .Field("Full", &ShotsLeftText::Full)
        .Field("Empty", &ShotsLeftText::Empty)
        .Field("Player", &ShotsLeftText::Player);
    // The camera to shake is not a field, as it is taken from the player controller's MainCamera
    // at creation.
    registry.Component<HitFlash>()
        .Field("FlashSeconds", &HitFlash::FlashSeconds)
        .Field("ShakeSeconds", &HitFlash::ShakeSeconds)
        .Field("ShakeAmplitude", &HitFlash::ShakeAmplitude)
        .Field("Player", &HitFlash::Player);
    // The level manager is looked up at creation; only the overlay has to be set in the scene.
    registry.Component<PauseMenu>()
        .Field("Overlay", &PauseMenu::Overlay)
        .Operation("Resume", &PauseMenu::Resume)
        .Operation("Retry", &PauseMenu::Retry);
    // Needs no reference to the player, because taps and strikes reach it through static events.
    registry.Component<HitMarker>()
        .Field("ShowSeconds", &HitMarker::ShowSeconds)
        .Field("BodySize", &HitMarker::BodySize)
        .Field("HeadSize", &HitMarker::HeadSize);
}
