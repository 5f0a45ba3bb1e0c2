// Validation of a whole content folder: every problem of every file, located.

#include "engine/data/validate.hpp"

#include "data_fixture.hpp"

namespace data_test {
namespace {

using testing::ElementsAre;

// Starts each test from a small project whose scene list names boot.json and level.json. Only
// boot.json is written here; tests that validate the scenes supply level.json themselves.
class Validate : public DataTest {
  protected:
    void SetUp() override {
        Write("project.json", R"({"format": 1, "version": "1.2.3",
          "scenes": ["scenes/boot.json", "scenes/level.json"],
          "trigger_layers": ["Player"],
          "layers": {"0": "Default", "8": "Player"},
          "tags": ["Enemy"],
          "settings": {"remote_config.url": "http://127.0.0.1:1/config"}})");
        Write("scenes/boot.json", R"({"format": 1})");
        // Uses a tag and a layer by name, both of which the project above has to list.
        Write("templates/ok.json",
              R"({"format": 1, "root": {"name": "Ok", "tag": "Enemy", "layer": "Player"}})");
        // Stands in for a rule that a game would register: it warns about a childless object
        // called "Route", and tests trigger or avoid it through the scene they write.
        engine::SceneChecks::Add("test.route", [](const engine::SceneCheckContext& context) {
            context.scene.VisitObjects([&](engine::Object& object) {
                if (object.Name() == "Route" && object.ChildCount() == 0)
                    context.Warn(object, "a route without waypoints goes nowhere");
                return true;
            });
        });
    }
    // Checks are registered statically, not per fixture, so without this the rule would stay in
    // force for later tests in the same process.
    void TearDown() override { engine::SceneChecks::Remove("test.route"); }
};

TEST_F(Validate, ACleanFolderHasNoProblems) {
    // The route has a child, which keeps the registered check quiet.
    Write("scenes/level.json",
          R"({"format": 1, "objects": [{"name": "Route", "children": [{"name": "W"}]},
        {"template": "templates/ok.json"}]})");
    engine::ValidationReport report = engine::ValidateContent(root_);
    EXPECT_TRUE(report.problems.Empty()) << testing::PrintToString(report.problems.Formatted());
    // The totals include the files from SetUp: boot and level make two scenes, and ok.json is the
    // one template.
    EXPECT_EQ(report.scenes, 2);
    EXPECT_EQ(report.templates, 1);
}

TEST_F(Validate, ABrokenFolderListsEveryProblemInCompilerFormat) {
    // The childless Route would draw a warning in a valid scene, but the expected list below has
    // none: this scene has errors, and only those are reported.
    Write("scenes/level.json", R"({"format": 1, "objects": [
  {"name": "Route"},
  {"name": "Grunt", "tag": "Enemi"},
  {"template": "templates/broken.json"}
]})");
    Write("templates/broken.json", R"({"format": 1, "root": {"name": "B",
  "components": [{"type": "Mover", "Speed": true}]}})");
    // No scene or template refers to this gun, so it is found only because the whole folder is
    // examined.
    Write("guns/bad.json", R"({"format": 1, "type": "Gun",
  "Rounds": "six"})");
    engine::ValidationReport report = engine::ValidateContent(root_);
    // The order is part of the check. The broken template is read when the scene reaches its third
    // object, so its own error comes between the scene's two, and the unreferenced gun follows at
    // the end.
    EXPECT_THAT(
        report.problems.Formatted(),
        ElementsAre(Shown("scenes/level.json") + ":3:28: /objects/1/tag: \"Enemi\" is not a tag of "
                                                 "the project (did you mean \"Enemy\"?); add it "
                                                 "to project.json's tags",
                    Shown("templates/broken.json") + ":2:45: /root/components/0/Speed: expected "
                                                     "a number, found true",
                    Shown("scenes/level.json") + ":4:16: /objects/2/template: the template "
                                                 "\"templates/broken.json\" could not be "
                                                 "loaded (see its problems)",
                    Shown("guns/bad.json") + ":2:13: /Rounds: expected a whole number, found "
                                             "\"six\""));
    // The bad template counts twice, once for its own field and once where the scene uses it.
    EXPECT_EQ(report.problems.ErrorCount(), 4u);
}

TEST_F(Validate, SceneChecksWarnAtTheObject) {
    Write("scenes/level.json", R"({"format": 1, "objects": [
  {"name": "Route"}]})");
    engine::ValidationReport report = engine::ValidateContent(root_);
    EXPECT_THAT(report.problems.Formatted(),
                ElementsAre(Shown("scenes/level.json") +
                            ":2:3: warning: /objects/0: \"/Route\": a route without waypoints goes "
                            "nowhere"));
    // Warnings are listed with the problems but do not count as errors.
    EXPECT_FALSE(report.problems.HasErrors());
}

TEST_F(Validate, AMissingOrBrokenProjectIsTheFirstProblem) {
    // Removes the file that SetUp wrote.
    std::filesystem::remove(root_ / "project.json");
    EXPECT_THAT(engine::ValidateContent(root_).problems.Formatted(),
                ElementsAre(testing::StartsWith(Shown("project.json") + ": cannot read the file")));
    // Unknown keys are reported, not ignored, so a misspelt setting cannot pass unnoticed.
    Write("project.json", R"({"format": 1, "scenes": [], "levels": 3})");
    EXPECT_THAT(engine::ValidateContent(root_).problems.Formatted(),
                ElementsAre(testing::HasSubstr("/levels: unexpected \"levels\"")));
    Write("project.json", R"({"format": 1, "scenes": ["../outside.json"]})");
    EXPECT_THAT(engine::ValidateContent(root_).problems.Formatted(),
                ElementsAre(testing::HasSubstr(
                    "/scenes/0: expected a scene file inside the content folder")));
    // Only the first entry is valid. "Water" is not a listed layer, and 8 is refused although
    // layer 8 exists, because entries must be names. Both are reported, so reading goes on after
    // the first bad entry.
    Write("project.json", R"({"format": 1, "scenes": ["scenes/boot.json"],
      "layers": {"8": "Player"}, "trigger_layers": ["Player", "Water", 8]})");
    EXPECT_THAT(engine::ValidateContent(root_).problems.Formatted(),
                ElementsAre(testing::HasSubstr("/trigger_layers/1: expected the name of a layer "
                                               "listed in \"layers\", found \"Water\""),
                            testing::HasSubstr("/trigger_layers/2: expected the name of a layer")));
}

TEST_F(Validate, ProjectSettingsAndLayersAreRead) {
    engine::Problems problems;
    // Project() is dereferenced next, so a failed load has to end the test here.
    ASSERT_TRUE(content_->LoadProject(problems));
    const engine::ProjectInfo& project = *content_->Project();
    EXPECT_EQ(project.version, "1.2.3");
    EXPECT_EQ(project.LayerIndex("Player"), 8);
    // A layer name that is not listed gives -1.
    EXPECT_EQ(project.LayerIndex("Water"), -1);
    // Named before the layers are, and read after them.
    EXPECT_EQ(project.trigger_layers, 1u << 8);
    EXPECT_EQ(project.Setting("remote_config.url"), "http://127.0.0.1:1/config");
    // The second argument is returned when the setting is absent.
    EXPECT_EQ(project.Setting("missing", "x"), "x");
    // The build index is the position in the project's "scenes" list, so level.json, listed
    // second, is 1. The "./" spelling has to give the same index, and a scene that is not listed
    // gives -1. The scene file itself is not written in this test.
    EXPECT_EQ(content_->BuildIndexOf("scenes/level.json"), 1);
    EXPECT_EQ(content_->BuildIndexOf("./scenes/level.json"), 1);
    EXPECT_EQ(content_->BuildIndexOf("scenes/other.json"), -1);
}

}  // namespace
}  // namespace data_test
