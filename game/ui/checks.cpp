#include "game/ui/checks.hpp"

#include <string>

#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/data/scene_checks.hpp"
#include "engine/ui/button.hpp"
#include "game/ui/buttons.hpp"
#include "game/ui/level_panel.hpp"
#include "game/ui/screen_rules.hpp"

namespace {

constexpr int kLevelsPerGroup = 5;

void CheckButtons(const engine::SceneCheckContext& context, const engine::Object& object) {
    bool binds = object.GetComponent<UI::SwitchGameStateButton>() ||
                 object.GetComponent<UI::SwitchVisibilityButton>();
    if (binds && !object.GetComponent<engine::Button>())
        context.Warn(object,
                     "a UI button component needs a Button on its object: it is never clicked");
    for (const auto* button : object.GetComponents<UI::SwitchVisibilityButton>())
        if (!button->target)
            context.Warn(
                object, "the UI.SwitchVisibilityButton has no target: clicks show or hide nothing");
    for (const auto* rule : object.GetComponents<ShowOnGameStatus>())
        if (!rule->Target)
            context.Warn(object, "the ShowOnGameStatus has no Target: it shows or hides nothing");
}

// The middle children that are circles: every level of a group needs one.
void CheckStrip(const engine::SceneCheckContext& context, const engine::Object& object) {
    if (!object.GetComponent<LevelsPanelScript>()) return;
    int circles = 0;
    const std::size_t count = object.ChildCount();
    for (std::size_t position = 1; position + 1 < count; ++position)
        if (object.Child(position)->GetComponent<LevelIconScript>()) ++circles;
    if (circles < kLevelsPerGroup)
        context.Warn(object, "the level strip has " + std::to_string(circles) +
                                 " LevelIconScript circles between its two end pictures: levels "
                                 "of a group of five beyond them are never marked");
}

void CheckGameUi(const engine::SceneCheckContext& context) {
    context.scene.VisitObjects([&](engine::Object& object) {
        CheckButtons(context, object);
        CheckStrip(context, object);
        return true;
    });
}

}  // namespace

void AddGameUiSceneChecks() {
    engine::SceneChecks::Add("game ui", CheckGameUi);
}
