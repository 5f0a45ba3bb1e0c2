#include "game/ui/level_panel.hpp"

#include <iterator>

void LevelIconScript::CurrentLevel(int32_t index) {
    if (NumberedCircle) return;
    if (Index < index) {
        if (engine::Object* done = LittleCircle.Get()) done->SetActive(true);
    }
    if (Index == index) {
        if (engine::Object* played = SelectCircle.Get()) played->SetActive(true);
    }
}

void LevelsPanelScript::OnCreated() {
    Levels = GetObject().GetWorld().FindFirst<LevelManager>();
    CollectIcons();
    // Without a level manager there is no level to show: the strip stays as authored.
    LevelManager* levels = Levels.Get();
    if (!levels) return;
    MarkPlayedLevels(levels->current_index);
    ShowLocations(levels->GetRealIndex());
}

void LevelsPanelScript::CollectIcons() {
    std::vector<engine::Object*> children = GetObject().Children();
    const std::size_t count = children.size();
    for (std::size_t position = 0; position < count; ++position) {
        auto* icon = children[position]->GetComponent<LevelIconScript>();
        if (position == 0 || position + 1 == count) {
            if (icon) icon->NumberedCircle = true;
            continue;
        }
        // A middle child that is no circle is left out; the circles keep their
        // sibling-based Index, so the ones up to the played level still come first.
        if (!icon) continue;
        icon->Index = static_cast<int32_t>(position) - 1;
        Icons.emplace_back(icon);
    }
}

void LevelsPanelScript::MarkPlayedLevels(int32_t build_index) {
    int32_t group_place = build_index - 1;
    if (group_place > 4) group_place %= 5;
    // A strip with fewer circles than the group place marks the circles it has.
    for (int32_t i = 0; i <= group_place && i < static_cast<int32_t>(Icons.size()); ++i) {
        if (LevelIconScript* icon = Icons[static_cast<std::size_t>(i)].Get())
            icon->CurrentLevel(group_place);
    }
}

void LevelsPanelScript::ShowLocations(int32_t real_index) {
    const std::shared_ptr<const engine::Sprite>* locations[] = {&City, &Island, &Forest, &Desert};
    constexpr int32_t kLocations = static_cast<int32_t>(std::size(locations));
    const int32_t group = real_index < 0 ? 0 : (real_index / 5) % kLocations;
    if (engine::Image* image = FirstCircle.Get()) image->Sprite = *locations[group];
    if (engine::Image* image = LastCircle.Get())
        image->Sprite = *locations[(group + 1) % kLocations];
}
