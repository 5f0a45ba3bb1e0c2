/*
 * Tells the engine's type registry which interface components exist, and which of their fields and
 * methods can be reached by name. One entry point calls a helper for each group of types, then the
 * one for the screen types, and finally adds the scene checks. The strings are the names scene
 * files use, so renaming one here breaks the scenes that mention it, even where the C++ member
 * keeps its name.
 */
#include "game/ui/register.hpp"

#include "engine/data/type_registry.hpp"
#include "game/flow/execution_order.hpp"
#include "game/ui/buttons.hpp"
#include "game/ui/checks.hpp"
#include "game/ui/level_panel.hpp"
#include "game/ui/level_title.hpp"
#include "game/ui/register_screens.hpp"
#include "game/ui/screen_rules.hpp"
#include "game/ui/settings_window.hpp"
#include "game/ui/shop_scroll_view.hpp"

namespace {

// The panel has an explicit execution order because it reads the level manager's index while being
// created, and so has to come after it.
void RegisterLevelStrip(engine::TypeRegistry& registry) {
    // Index set in a scene does not last for circles in the middle of a panel: the panel
    // overwrites it with the sibling position less one. It also sets NumberedCircle on icons at
    // either end.
    registry.Component<LevelIconScript>()
        .Field("SelectCircle", &LevelIconScript::SelectCircle)
        .Field("LittleCircle", &LevelIconScript::LittleCircle)
        .Field("Index", &LevelIconScript::Index)
        .Field("NumberedCircle", &LevelIconScript::NumberedCircle)
        .Operation("CurrentLevel", &LevelIconScript::CurrentLevel);
    // Icons are not data: the panel fills them from its children.
    registry.Component<LevelsPanelScript>()
        .ExecutionOrder(FrameOrder::LevelsPanelScript)
        .Field("CurrentLevel", &LevelsPanelScript::CurrentLevel)
        .Field("FirstCircle", &LevelsPanelScript::FirstCircle)
        .Field("LastCircle", &LevelsPanelScript::LastCircle)
        .Field("City", &LevelsPanelScript::City)
        .Field("Forest", &LevelsPanelScript::Forest)
        .Field("Island", &LevelsPanelScript::Island)
        .Field("Desert", &LevelsPanelScript::Desert);
}

void RegisterControls(engine::TypeRegistry& registry) {
    registry.Component<SettingsWindow>()
        .Field("TurnOnSound", &SettingsWindow::TurnOnSound)
        .Field("TurnOffSound", &SettingsWindow::TurnOffSound)
        .Operation("SoundOn", &SettingsWindow::SoundOn)
        .Operation("SoundOff", &SettingsWindow::SoundOff);
    // Types inside a namespace are given their dotted name explicitly; the ones outside are
    // registered without one.
    registry.Component<UI::SwitchGameStateButton>("UI.SwitchGameStateButton")
        .Field("isPlay", &UI::SwitchGameStateButton::isPlay);
    using UI::Shop::ShopScrollView;
    registry.Component<ShopScrollView>("UI.Shop.ShopScrollView")
        .Field("startIndex", &ShopScrollView::startIndex)
        .Field("lerpSmooth", &ShopScrollView::lerpSmooth)
        .Field("triggerPercent", &ShopScrollView::triggerPercent)
        .Field("triggerAcceleration", &ShopScrollView::triggerAcceleration)
        .Operation("SnapToIndex", &ShopScrollView::SnapToIndex);
    using UI::Shop::PageDots;
    registry.Component<PageDots>("UI.Shop.PageDots")
        .Field("Carousel", &PageDots::Carousel)
        .Field("Dots", &PageDots::Dots)
        .Field("ActiveColor", &PageDots::ActiveColor)
        .Field("IdleColor", &PageDots::IdleColor)
        .Operation("Show", &PageDots::Show);
    registry.Component<UI::SwitchVisibilityButton>("UI.SwitchVisibilityButton")
        .Field("visibility", &UI::SwitchVisibilityButton::visibility)
        .Field("target", &UI::SwitchVisibilityButton::target);
}

void RegisterScreenRules(engine::TypeRegistry& registry) {
    registry.Component<ShowOnGameStatus>()
        .Field("Status", &ShowOnGameStatus::Status)
        .Field("Visible", &ShowOnGameStatus::Visible)
        .Field("Target", &ShowOnGameStatus::Target);
    // The limit comes from the component's own constant, so the code and the content rule cannot
    // drift apart.
    registry.Component<LevelNumberText>().Field("Prefix", &LevelNumberText::Prefix,
                                                engine::AtMost(LevelNumberText::kMaxPrefixBytes));
}

void RegisterLevelTitle(engine::TypeRegistry& registry) {
    // The limit of 20 counts bytes, not letters: an accented Latin-1 letter takes two of them in
    // UTF-8. Raising the name to capitals keeps its length.
    registry.Component<LevelTitle>().Field("Name", &LevelTitle::Name,
                                           engine::AtMost(LevelTitle::kMaxNameBytes));
    // No fields: the text is looked up from the scene's LevelTitle when the component starts.
    registry.Component<LevelNameText>();
    // One range serves all three phases, so a card within the limits shows for 30 seconds at most.
    // Zero is allowed and skips that phase.
    const engine::FieldLimit seconds = engine::Within(0.0, 10.0);
    registry.Component<LevelTitleCard>()
        .Field("FadeInSeconds", &LevelTitleCard::FadeInSeconds, seconds)
        .Field("HoldSeconds", &LevelTitleCard::HoldSeconds, seconds)
        .Field("FadeOutSeconds", &LevelTitleCard::FadeOutSeconds, seconds);
}

}  // namespace

// A new interface component has to be registered in one of these helpers before scene files can
// use it.
void RegisterGameUiTypes(engine::TypeRegistry& registry) {
    RegisterLevelStrip(registry);
    RegisterControls(registry);
    RegisterScreenRules(registry);
    RegisterLevelTitle(registry);
    RegisterScreenTypes(registry);
    AddGameUiSceneChecks();
}
