// What a scene load that fails leaves the world: the problems as the loader
// found them (file, place, severity), not only as lines; and what a build that
// succeeds does with its warnings.

#include <map>
#include <string>
#include <vector>

#include "data_fixture.hpp"

namespace data_test {
namespace {

using engine::Problem;
using engine::Severity;

// Adds nothing to DataTest; it gives these tests a suite name of their own.
class LoadProblems : public DataTest {};

TEST_F(LoadProblems, AFailedContentLoadKeepsEveryProblemWhole) {
    Write("scenes/bad.json", R"({"format": 1, "objects": [
  {"name": "A", "components": [{"type": "Mover", "Speed": "fast"}]},
  {"name": "B", "components": [{"type": "Mvoer"}]}]})");
    World().SetBuildList({content_->Source("scenes/bad.json")});
    ASSERT_FALSE(World().LoadSceneNow(0));
    const std::vector<Problem>& problems = World().LastLoadProblems().List();
    // The checks below index both entries, so a different count has to end the test here, with the
    // lines that were found.
    ASSERT_EQ(problems.size(), 2u) << testing::PrintToString(World().LastLoadErrors());
    const std::map<std::string, int> line_of = {{"/objects/0/components/0/Speed", 2},
                                                {"/objects/1/components/0/type", 3}};
    for (std::size_t i = 0; i < problems.size(); ++i) {
        SCOPED_TRACE(problems[i].Format());
        // Each problem is looked up by its pointer, so the order in which the loader reports them
        // doesn't matter. The assertion also keeps the at() below from throwing on a pointer that
        // isn't expected.
        ASSERT_EQ(line_of.count(problems[i].pointer), 1u);
        EXPECT_EQ(problems[i].file, Shown("scenes/bad.json"));
        EXPECT_EQ(problems[i].line, line_of.at(problems[i].pointer));
        EXPECT_GT(problems[i].column, 0);
        EXPECT_EQ(problems[i].severity, Severity::Error);
        EXPECT_EQ(World().LastLoadErrors().at(i), problems[i].Format());
    }
    // Completes the check: the loop alone would also accept the same problem reported twice.
    EXPECT_NE(problems[0].pointer, problems[1].pointer);
}

TEST_F(LoadProblems, ALoadThatSucceedsClearsThemAndLogsItsWarnings) {
    Write("scenes/bad.json", R"({"format": 1, "objects": [{"name": "A", "rotation": 3}]})");
    // Entry 0 fails on its rotation and entry 1 succeeds with a warning, so loading them in turn
    // shows the second clearing what the first left behind.
    World().SetBuildList(
        {content_->Source("scenes/bad.json"),
         engine::SceneSource{"warned", "", [](engine::Scene& scene, engine::Problems& problems) {
                                 scene.CreateObject("Warned");
                                 // No line or column is given here, so the logged text goes
                                 // straight from the file name to the severity. Returning true
                                 // makes the load succeed in spite of the warning.
                                 problems.Warning("scenes/warned.json", "/objects/0", "odd");
                                 return true;
                             }}});
    ASSERT_FALSE(World().LoadSceneNow(0));
    // Without this the later check for an empty list would prove nothing, as the list might never
    // have been filled.
    ASSERT_FALSE(World().LastLoadProblems().Empty());
    ASSERT_TRUE(World().LoadSceneNow(1));
    EXPECT_TRUE(World().LastLoadProblems().Empty());
    EXPECT_TRUE(World().LastLoadErrors().empty());
    EXPECT_THAT(LogLines(), testing::Contains("scenes/warned.json: warning: /objects/0: odd"));
    EXPECT_NE(World().FindObject("Warned"), nullptr);
}

// Scenes built in code may report ready-made lines; a load asked of no scene
// has no file either. Both print as written.
TEST_F(LoadProblems, ProblemsOfNoFileReadAsTheirMessage) {
    World().SetBuildList(
        {engine::SceneSource{"lines", "", [](engine::Scene&, std::vector<std::string>& errors) {
                                 // This builder takes a list of plain strings instead of Problems.
                                 // Each string has to come out as an error without a file, so that
                                 // its formatted line is the string itself.
                                 errors.push_back("the generator ran out of room");
                                 return false;
                             }}});
    ASSERT_FALSE(World().LoadSceneNow(0));
    EXPECT_THAT(World().LastLoadErrors(), testing::ElementsAre("the generator ran out of room"));
    EXPECT_EQ(World().LastLoadProblems().List().at(0).severity, Severity::Error);
    // The list has one entry, so index 5 is past its end. The failure replaces the line left by
    // the load before, as the single expected element shows.
    ASSERT_FALSE(World().LoadSceneNow(5));
    EXPECT_THAT(World().LastLoadErrors(), testing::ElementsAre("scene 5 is not in the build list"));
}

}  // namespace
}  // namespace data_test
