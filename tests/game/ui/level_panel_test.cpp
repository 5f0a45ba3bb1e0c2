// The level strip: which circles of the group of five are marked for the level
// being played, and which location pictures stand at its ends.

#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "game/ui/level_panel.hpp"
#include "game_ui_fixture.hpp"

namespace game_test {
namespace {

// Each circle's two markers, hidden as authored.
struct Circle {
    engine::Object* select = nullptr;
    engine::Object* little = nullptr;
};

// A boot scene and 20 levels. Each level holds the strip *before* its level
// manager, so the panel is created first in scene order: only the execution
// order puts the level manager's creation (and its build index) ahead of it.
class LevelStrip : public GameUiWorld {
  protected:
    LevelStrip() {
        std::vector<engine::SceneSource> scenes;
        scenes.push_back({"boot", "", [](engine::Scene&, auto&) { return true; }});
        for (int i = 1; i <= 20; ++i) {
            scenes.push_back({"level" + std::to_string(i), "", [this](engine::Scene& scene, auto&) {
                                  BuildStrip(scene, strip_children_);
                                  scene.CreateObject("Level")->AddComponent<LevelManager>();
                                  return true;
                              }});
        }
        World().SetBuildList(std::move(scenes));
    }

    // Two end pictures (which carry icons of their own, with markers, to show
    // they are never marked) around `children - 2` circles.
    void BuildStrip(engine::Scene& scene, int children) {
        circles_.clear();
        ends_.clear();
        engine::Object* strip = scene.CreateObject("Strip");
        panel_ = strip->AddComponent<LevelsPanelScript>();
        panel_->City = city_;
        panel_->Forest = forest_;
        panel_->Island = island_;
        panel_->Desert = desert_;
        for (int position = 0; position < children; ++position) {
            bool end = position == 0 || position == children - 1;
            engine::Object* child = scene.CreateObject(end ? "End" : "Circle", strip);
            if (position == spacer_at_) continue;
            auto* icon = child->AddComponent<LevelIconScript>();
            icon->Index = 99;  // the panel renumbers the circles
            Circle circle{scene.CreateObject("Select", child), scene.CreateObject("Little", child)};
            icon->SelectCircle = circle.select;
            icon->LittleCircle = circle.little;
            circle.select->SetActive(false);
            circle.little->SetActive(false);
            if (end) {
                auto* picture = child->AddComponent<engine::Image>();
                (position == 0 ? panel_->FirstCircle : panel_->LastCircle) = picture;
                ends_.push_back(circle);
            } else {
                circles_.push_back(circle);
            }
        }
    }

    void Open(int build_index) { ASSERT_TRUE(World().LoadSceneNow(build_index)); }

    std::string Shown(const std::shared_ptr<const engine::Sprite>& sprite) {
        if (sprite == city_) return "City";
        if (sprite == forest_) return "Forest";
        if (sprite == island_) return "Island";
        if (sprite == desert_) return "Desert";
        return sprite ? "another picture" : "nothing";
    }

    int strip_children_ = 7;
    int spacer_at_ = -1;  // a child without an icon
    std::shared_ptr<const engine::Sprite> city_ = std::make_shared<engine::Sprite>();
    std::shared_ptr<const engine::Sprite> forest_ = std::make_shared<engine::Sprite>();
    std::shared_ptr<const engine::Sprite> island_ = std::make_shared<engine::Sprite>();
    std::shared_ptr<const engine::Sprite> desert_ = std::make_shared<engine::Sprite>();
    LevelsPanelScript* panel_ = nullptr;
    std::vector<Circle> circles_;
    std::vector<Circle> ends_;
};

TEST_F(LevelStrip, MarksThePlayedLevelOfItsGroupAndShowsTheLocations) {
    const struct {
        int build_index;
        int played;  // the circle with the played marker; those before it show done
        const char* first;
        const char* last;
    } cases[] = {
        {1, 0, "City", "Island"},    {4, 3, "City", "Island"},    {5, 4, "City", "Island"},
        {6, 0, "Island", "Forest"},  {9, 3, "Island", "Forest"},  {10, 4, "Island", "Forest"},
        {11, 0, "Forest", "Desert"}, {14, 3, "Forest", "Desert"}, {15, 4, "Forest", "Desert"},
        {16, 0, "Desert", "City"},   {20, 4, "Desert", "City"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.build_index);
        Open(c.build_index);
        ASSERT_EQ(panel_->Icons.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(panel_->Icons[i]->Index, i);
            EXPECT_FALSE(panel_->Icons[i]->NumberedCircle);
            EXPECT_EQ(circles_[i].select->ActiveSelf(), i == c.played);
            EXPECT_EQ(circles_[i].little->ActiveSelf(), i < c.played);
        }
        for (const Circle& end : ends_) {
            EXPECT_FALSE(end.select->ActiveSelf());
            EXPECT_FALSE(end.little->ActiveSelf());
        }
        EXPECT_EQ(Shown(panel_->FirstCircle->Sprite), c.first);
        EXPECT_EQ(Shown(panel_->LastCircle->Sprite), c.last);
    }
}

TEST_F(LevelStrip, AnIconMarksItselfAgainstThePlayedLevelUnlessItIsAnEnd) {
    const struct {
        int index;
        bool numbered;
        int played;
        bool select;
        bool little;
    } cases[] = {
        {2, false, 3, false, true}, {3, false, 3, true, false}, {4, false, 3, false, false},
        {0, true, 3, false, false}, {3, true, 3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << (c.numbered ? " numbered" : ""));
        engine::Object* object = Make("Icon");
        auto* icon = object->AddComponent<LevelIconScript>();
        Circle circle{Make("Select", object), Make("Little", object)};
        circle.select->SetActive(false);
        circle.little->SetActive(false);
        icon->SelectCircle = circle.select;
        icon->LittleCircle = circle.little;
        icon->Index = c.index;
        icon->NumberedCircle = c.numbered;
        icon->CurrentLevel(c.played);
        EXPECT_EQ(circle.select->ActiveSelf(), c.select);
        EXPECT_EQ(circle.little->ActiveSelf(), c.little);
        icon->CurrentLevel(0);  // an earlier level: markers are only ever switched on
        EXPECT_EQ(circle.select->ActiveSelf(), c.select);
        EXPECT_EQ(circle.little->ActiveSelf(), c.little);
    }
}

// The strip must hold a circle for every level up to the played one; a shorter
// strip marks the circles it has instead of reading past the end of its list.
TEST_F(LevelStrip, AStripShorterThanThePlayedLevelMarksWhatItHas) {
    const struct {
        int children;
        int build_index;
        std::vector<bool> little;
    } cases[] = {
        {3, 4, {true}},  // one circle, fourth level
        {4, 10, {true, true}},
        {2, 5, {}},  // only the end pictures
        {1, 3, {}},
        {0, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.children << " children, build index " << c.build_index);
        strip_children_ = c.children;
        Open(c.build_index);
        ASSERT_EQ(circles_.size(), c.little.size());
        for (std::size_t i = 0; i < circles_.size(); ++i) {
            EXPECT_EQ(circles_[i].little->ActiveSelf(), c.little[i]);
            EXPECT_FALSE(circles_[i].select->ActiveSelf());
        }
        for (const Circle& end : ends_)
            EXPECT_FALSE(end.select->ActiveSelf() || end.little->ActiveSelf());
    }
}

TEST_F(LevelStrip, AMiddleChildWithoutAnIconIsLeftOutAndTheCirclesKeepTheirPlaces) {
    spacer_at_ = 2;  // where circle 1 would be
    Open(4);         // the fourth level: circle 3 played
    ASSERT_EQ(panel_->Icons.size(), 4u);
    const int indexes[] = {0, 2, 3, 4};
    const bool select[] = {false, false, true, false};
    const bool little[] = {true, true, false, false};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel_->Icons[i]->Index, indexes[i]);
        EXPECT_EQ(circles_[i].select->ActiveSelf(), select[i]);
        EXPECT_EQ(circles_[i].little->ActiveSelf(), little[i]);
    }
}

TEST_F(LevelStrip, WithoutALevelManagerTheStripStaysAsAuthored) {
    World().SetBuildList({{"boot", "", [](engine::Scene&, auto&) { return true; }},
                          {"menu", "", [this](engine::Scene& scene, auto&) {
                               BuildStrip(scene, 7);
                               return true;
                           }}});
    ASSERT_TRUE(World().LoadSceneNow(1));
    Step();
    EXPECT_FALSE(panel_->Levels);
    ASSERT_EQ(panel_->Icons.size(), 5u);  // still numbered
    for (const Circle& circle : circles_)
        EXPECT_FALSE(circle.select->ActiveSelf() || circle.little->ActiveSelf());
    EXPECT_EQ(Shown(panel_->FirstCircle->Sprite), "nothing");
}

}  // namespace
}  // namespace game_test
