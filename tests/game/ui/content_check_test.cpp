// Interface content as the validator sees it: set-ups that load but never work
// are warned about at the object; a malformed field is an error at its place.

#include <gmock/gmock.h>

#include "engine/data/validate.hpp"
#include "game_ui_fixture.hpp"
#include "scratch_content.hpp"

namespace game_test {
namespace {

using testing::AllOf;
using testing::HasSubstr;

class GameUiContentCheck : public GameUiWorld {
  protected:
    void Write(const std::string& relative, const std::string& text) {
        folder_.Write(relative, text);
    }
    std::vector<std::string> Problems() { return folder_.Problems(); }

    testing_support::ScratchContent folder_{"railstrike-game-ui-", "scenes/menu.json"};
};

TEST_F(GameUiContentCheck, SetUpsThatNeverWorkAreWarnedAtTheObject) {
    Write("scenes/menu.json", R"({"format": 1, "objects": [
  {"name": "UI", "components": [{"type": "Canvas"},
    {"type": "ShowOnGameStatus", "Target": "/UI"}, {"type": "ShowOnGameStatus"}],
   "children": [
    {"name": "Play", "components": [{"type": "UI.SwitchGameStateButton"}]},
    {"name": "Open", "components": [{"type": "Button"}, {"type": "UI.SwitchVisibilityButton"}]},
    {"name": "Fine", "components": [{"type": "Button"},
      {"type": "UI.SwitchVisibilityButton", "target": "/UI/Play"}]},
    {"name": "Strip", "components": [{"type": "LevelsPanelScript"}], "children": [
      {"name": "First"},
      {"name": "A", "components": [{"type": "LevelIconScript"}]},
      {"name": "Spacer"},
      {"name": "B", "components": [{"type": "LevelIconScript"}]},
      {"name": "Last", "components": [{"type": "LevelIconScript"}]}]}]}]})");
    std::vector<std::string> problems = Problems();
    EXPECT_THAT(problems,
                testing::UnorderedElementsAre(
                    HasSubstr("\"/UI\": the ShowOnGameStatus has no Target"),
                    HasSubstr("\"/UI/Play\": a UI button component needs a Button on its object"),
                    HasSubstr("\"/UI/Open\": the UI.SwitchVisibilityButton has no target"),
                    HasSubstr("\"/UI/Strip\": the level strip has 2 LevelIconScript circles")));
    for (const std::string& problem : problems)
        EXPECT_THAT(problem, HasSubstr("warning"));
}

TEST_F(GameUiContentCheck, MalformedFieldsAreErrorsAtTheirPlace) {
    const struct {
        const char* component;
        const char* pointer;
        const char* expected;
    } cases[] = {
        {R"({"type": "ShowOnGameStatus", "Status": "won"})", "/objects/0/components/0/Status",
         "is not a GameStatus"},
        {R"({"type": "UI.SwitchVisibilityButton", "visibility": 1})",
         "/objects/0/components/0/visibility", "expected true or false"},
        {R"({"type": "LevelsPanelScript", "City": "images/missing.png"})",
         "/objects/0/components/0/City", "could not be loaded"},
        {R"({"type": "LevelIconScript", "Index": "first"})", "/objects/0/components/0/Index",
         "expected a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        Write("scenes/menu.json", std::string(R"({"format": 1, "objects": [
  {"name": "Widget", "components": [)") +
                                      c.component + "]}]}");
        EXPECT_THAT(Problems(),
                    testing::Contains(AllOf(HasSubstr("scenes/menu.json:2:"), HasSubstr(c.pointer),
                                            HasSubstr(c.expected))));
    }
}

// Only the interface's own files: other folders' types are not all registered here.
TEST_F(GameUiContentCheck, TheShippedMenuHudAndSandboxAreClean) {
    engine::ValidationReport report = engine::ValidateContent(RAILSTRIKE_CONTENT);
    std::vector<std::string> ours;
    for (const std::string& problem : report.problems.Formatted()) {
        if (problem.find("templates/ui/") != std::string::npos ||
            problem.find("menu-sandbox") != std::string::npos)
            ours.push_back(problem);
    }
    EXPECT_THAT(ours, testing::IsEmpty());
}

}  // namespace
}  // namespace game_test
