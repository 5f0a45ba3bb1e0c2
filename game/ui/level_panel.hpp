#pragma once
// The strip of level circles on the main menu: which level of the current group
// of five is being played, which of the group are done, and a location picture
// at each end of the strip. The campaign's groups of five are its locations, in
// playing order City, Island, Forest, Desert; the strip shows the group's own
// location first and the one after it last (after the Desert, the City again).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/sprite.hpp"
#include "game/flow/level_manager.hpp"

// One circle of the strip. Its markers start hidden and are only ever shown.
class LevelIconScript : public engine::Component {
  public:
    engine::Ref<engine::Object> SelectCircle;  // the level being played
    engine::Ref<engine::Object> LittleCircle;  // a level already done
    int32_t Index = 0;                         // place within the group of five, from 0
    bool NumberedCircle = false;               // the strip's end pictures: never marked

    // Marks this circle against the level `index` (its place in the group) being played.
    void CurrentLevel(int32_t index);
};

class LevelsPanelScript : public engine::Component {
  public:
    // Filled from the strip's children when the panel is created: the circles in order.
    std::vector<engine::Ref<LevelIconScript>> Icons;
    engine::Ref<LevelManager> Levels;
    engine::Ref<LevelIconScript> CurrentLevel;  // kept for data; no behaviour reads it
    engine::Ref<engine::Image> FirstCircle;
    engine::Ref<engine::Image> LastCircle;
    std::shared_ptr<const engine::Sprite> City;
    std::shared_ptr<const engine::Sprite> Forest;
    std::shared_ptr<const engine::Sprite> Island;
    std::shared_ptr<const engine::Sprite> Desert;

  protected:
    // Reads the level manager's build index: the level manager's type is created
    // earlier (see RegisterGameUiTypes).
    void OnCreated() override;

  private:
    void CollectIcons();
    void MarkPlayedLevels(int32_t build_index);
    void ShowLocations(int32_t real_index);
};
