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

// Writes small content folders, runs the validator over them and compares the problems it reports.
// Content that loads but cannot work must give a warning that names the object, while a malformed
// field must give an error with its file, line and JSON pointer. The tests build scenes as text,
// often from a fixed frame and one varying piece, and overwrite the same file for each row. The
// last test validates the shipped content instead and keeps only the problems of the interface
// files.
class GameUiContentCheck : public GameUiWorld {
  protected:
    // Writing a path again replaces its text, which lets the tables below reuse one scene file for
    // all their rows.
    void Write(const std::string& relative, const std::string& text) {
        folder_.Write(relative, text);
    }
    std::vector<std::string> Problems() { return folder_.Problems(); }

    testing_support::ScratchContent folder_{"railstrike-game-ui-", "scenes/menu.json"};
};

TEST_F(GameUiContentCheck, SetUpsThatNeverWorkAreWarnedAtTheObject) {
    // Sound set-ups stand beside the broken ones: the first ShowOnGameStatus and the object Fine
    // must bring no warning. Under Strip three children carry a LevelIconScript, but the first and
    // last child do not count as circles, so A and B make the 2 in the message.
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
    // The match is exact apart from order, so an additional warning for a sound object fails the
    // test as well.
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
    // Each row has one component with one bad field, the JSON pointer to that field and a part of
    // the message. The long name has 28 characters where 20 are allowed, and -1 lies just outside
    // the range of 0 to 10.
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
        {R"({"type": "LevelTitle", "Name": "The Longest Name Of Them All"})",
         "/objects/0/components/0/Name", "at most 20"},
        {R"({"type": "LevelTitleCard", "HoldSeconds": -1})", "/objects/0/components/0/HoldSeconds",
         "from 0 to 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        Write("scenes/menu.json", std::string(R"({"format": 1, "objects": [
  {"name": "Widget", "components": [)") +
                                      c.component + "]}]}");
        // Other problems may be reported beside the expected one, but a single message must hold
        // the place, the pointer and the reason together.
        EXPECT_THAT(Problems(),
                    testing::Contains(AllOf(HasSubstr("scenes/menu.json:2:"), HasSubstr(c.pointer),
                                            HasSubstr(c.expected))));
    }
}

// A level of the build list (index 1 and on) is named by its LevelTitle; the
// boot scene at index 0 needs none.
TEST_F(GameUiContentCheck, ALevelWithoutANameIsWarnedAtItsLevelObjectInItsFile) {
    // A level text starts with a comma because it is spliced in right after the LevelManager. A
    // Name of two spaces counts as empty, just like a missing one.
    const struct {
        const char* level;    // the Level object's components after its LevelManager
        const char* warning;  // "" when the scene is clean
    } cases[] = {
        {"", "\"/Level\": a level needs a LevelTitle with its Name beside its LevelManager"},
        {R"(, {"type": "LevelTitle"})", "\"/Level\": the LevelTitle has an empty Name"},
        {R"(, {"type": "LevelTitle", "Name": "  "})",
         "\"/Level\": the LevelTitle has an empty Name"},
        {R"(, {"type": "LevelTitle", "Name": "Dust Road"}, {"type": "LevelTitle", "Name": "B"})",
         "\"/Level\": more than one LevelTitle: only the first is shown"},
        {R"(, {"type": "LevelTitle", "Name": "Dust Road"})", ""},
    };
    // Has a LevelManager but no LevelTitle, which would be warned about in a level. It is used
    // where no warning may come.
    const std::string boot = R"({"format": 1, "objects": [
  {"name": "Level", "components": [{"type": "LevelManager"}]}]})";
    // The order of the list matters: boot.json gets index 0 and is exempt, level.json gets index 1
    // and is checked.
    Write("project.json", R"({"format": 1, "scenes": ["scenes/boot.json", "scenes/level.json"]})");
    Write("scenes/menu.json", boot);  // outside the build list: not a level
    Write("scenes/boot.json", boot);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Write("scenes/level.json", std::string(R"({"format": 1, "objects": [
  {"name": "Level", "components": [{"type": "LevelManager"})") +
                                       c.level + "]}]}");
        std::vector<std::string> problems = Problems();
        // The last row expects silence from the whole folder, so it also shows that boot.json and
        // menu.json are let off.
        if (*c.warning == '\0') {
            EXPECT_THAT(problems, testing::IsEmpty());
            continue;
        }
        // Exactly one problem per row: a nameless level is not reported twice, and the two scenes
        // without a title add nothing.
        EXPECT_THAT(problems, testing::ElementsAre(
                                  AllOf(HasSubstr("scenes/level.json"), HasSubstr("/objects/0"),
                                        HasSubstr("warning"), HasSubstr(c.warning))));
    }
}

// Only the interface's own files: other folders' types are not all registered here.
TEST_F(GameUiContentCheck, TheShippedMenuHudAndSandboxAreClean) {
    // Validates the whole shipped content folder, so the report can hold problems that have
    // nothing to do with the interface.
    engine::ValidationReport report = engine::ValidateContent(RAILSTRIKE_CONTENT);
    std::vector<std::string> ours;
    for (const std::string& problem : report.problems.Formatted()) {
        // Chooses by the path inside the formatted message. If these files move, the texts here
        // must follow, or the test passes without looking at them.
        if (problem.find("templates/ui/") != std::string::npos ||
            problem.find("menu-sandbox") != std::string::npos)
            ours.push_back(problem);
    }
    EXPECT_THAT(ours, testing::IsEmpty());
}

}  // namespace
}  // namespace game_test
