/*
 * Warns about UI set-ups that leave something unshown, unmarked or unclickable. CheckGameUi walks
 * the scene's objects, running the per-object checks on the way and collecting the titles and the
 * first object with a LevelManager. The title check comes after the walk because it needs the
 * findings of the whole scene. The checks report through the context and change nothing in the
 * scene.
 */
#include "game/ui/checks.hpp"

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/data/scene_checks.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/level_manager.hpp"
#include "game/ui/buttons.hpp"
#include "game/ui/level_panel.hpp"
#include "game/ui/level_title.hpp"
#include "game/ui/screen_rules.hpp"

namespace {

constexpr int kLevelsPerGroup = 5;

void CheckButtons(const engine::SceneCheckContext& context, const engine::Object& object) {
    // Both button components look for a Button on their own object when created, so a missing one
    // is warned about once per object, even when both kinds are there.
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
    // Written as position + 1 < count because count is unsigned: count - 1 would wrap for an
    // object without children. With 7 children, positions 1 to 5 are examined; if one of them has
    // no LevelIconScript the total is 4 and the warning is given.
    for (std::size_t position = 1; position + 1 < count; ++position)
        if (object.Child(position)->GetComponent<LevelIconScript>()) ++circles;
    if (circles < kLevelsPerGroup)
        context.Warn(object, "the level strip has " + std::to_string(circles) +
                                 " LevelIconScript circles between its two end pictures: levels "
                                 "of a group of five beyond them are never marked");
}

bool Blank(const std::string& name) {
    // An empty name is blank too, since the search finds no character and returns npos.
    return name.find_first_not_of(" \t") == std::string::npos;
}

// A level of the build list is named on the menus, the end screens and its title
// card; the warning sits where the title belongs, on the LevelManager's object.
void CheckLevelTitles(const engine::SceneCheckContext& context,
                      const std::vector<const LevelTitle*>& titles,
                      const engine::Object* level_object) {
    if (context.scene.BuildIndex() <= 0) return;  // the boot scene and sandboxes have no name
    const std::string missing =
        "a level needs a LevelTitle with its Name beside its LevelManager: the menus, the end "
        "screens and the title card show no level name";
    if (titles.empty()) {
        // Without a LevelManager there is no object to attach the warning to, so it is given
        // without one.
        if (level_object)
            context.Warn(*level_object, missing);
        else
            context.Warn(missing);
    }
    for (const LevelTitle* title : titles)
        if (Blank(title->Name))
            context.Warn(title->GetObject(),
                         "the LevelTitle has an empty Name: no level name shows");
    // The titles keep the order of the walk, so this points at the second one met, and a single
    // warning covers further extras.
    if (titles.size() > 1)
        context.Warn(titles[1]->GetObject(), "more than one LevelTitle: only the first is shown");
}

void CheckGameUi(const engine::SceneCheckContext& context) {
    std::vector<const LevelTitle*> titles;
    const engine::Object* level_object = nullptr;
    context.scene.VisitObjects([&](engine::Object& object) {
        CheckButtons(context, object);
        CheckStrip(context, object);
        for (const auto* title : object.GetComponents<LevelTitle>())
            titles.push_back(title);
        if (!level_object && object.GetComponent<LevelManager>()) level_object = &object;
        return true;
    });
    CheckLevelTitles(context, titles, level_object);
}

}  // namespace

// Must be called for the checks above to run, as CheckGameUi cannot be named outside its unnamed
// namespace.
void AddGameUiSceneChecks() {
    engine::SceneChecks::Add("game ui", CheckGameUi);
}
