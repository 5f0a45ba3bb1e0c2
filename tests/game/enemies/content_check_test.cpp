// Enemy content as the validator sees it: set-ups that play wrongly are warned
// about at the object, and a malformed enemy field is an error naming the file
// and place.

#include <gmock/gmock.h>

#include <filesystem>

#include "enemies_fixture.hpp"
#include "engine/data/validate.hpp"
#include "scratch_files.hpp"

namespace game_test {
namespace {

using testing::HasSubstr;

// Writes a small content folder and validates it. The base class has registered the game's
// component types globally before this constructor runs, so the enemy components in the scenes are
// known types.
class EnemyContentCheck : public EnemiesWorld {
  protected:
    EnemyContentCheck() {
        root_ = testing_support::MakeScratchFolder("railstrike-enemies-");
        // The project lists one scene, which each test that uses this folder has to write before
        // it calls Problems().
        Write("project.json", R"({"format": 1, "scenes": ["scenes/level.json"]})");
    }
    ~EnemyContentCheck() override { std::filesystem::remove_all(root_); }

    void Write(const std::string& relative, const std::string& text) {
        testing_support::WriteFile(root_, relative, text);
    }
    // Validates the folder afresh on each call, so it reports what has been written up to then.
    std::vector<std::string> Problems() {
        return engine::ValidateContent(root_).problems.Formatted();
    }

    std::filesystem::path root_;
};

TEST_F(EnemyContentCheck, SetUpsThatPlayWronglyAreWarnedAtTheObject) {
    // "Fine" must add nothing. Gunner and Stray give one warning each, Body and Unanimated two
    // each: six in all.
    Write("scenes/level.json", R"({"format": 1, "objects": [
  {"name": "Stage", "components": [{"type": "EnemyStage"}], "children": [
    {"name": "Fine", "components": [{"type": "EnemyScript"}, {"type": "Animator"}]},
    {"name": "Gunner", "components": [{"type": "EnemyScript", "Shooting": true}, {"type": "Animator"}]}]},
  {"name": "Stray", "components": [{"type": "EnemyScript"}, {"type": "Animator"}],
   "children": [{"name": "Body", "components": [{"type": "EnemyLimb", "Torso": true}]}]},
  {"name": "Unanimated", "components": [{"type": "EnemyScript"}]}]})");
    std::vector<std::string> problems = Problems();
    // The order is left open but the number is not: a seventh problem, or one about "Fine", fails
    // the test.
    EXPECT_THAT(problems,
                testing::UnorderedElementsAre(
                    HasSubstr("\"/Stage/Gunner\": Shooting is set but GunSound is empty"),
                    HasSubstr("\"/Stray\": an enemy that is not a direct child of an EnemyStage"),
                    HasSubstr("\"/Stray/Body\": a limb needs a RigidBody"),
                    HasSubstr("\"/Stray/Body\": Torso is set without a TorsoProxy"),
                    HasSubstr("\"/Unanimated\": an enemy that is not a direct child"),
                    HasSubstr("\"/Unanimated\": an enemy without an Animator")));
    for (const std::string& problem : problems)
        EXPECT_THAT(problem, HasSubstr("warning"));
}

TEST_F(EnemyContentCheck, AMalformedEnemyFieldIsAnErrorAtItsPlace) {
    Write("scenes/level.json", R"({"format": 1, "objects": [
  {"name": "Enemy", "components": [{"type": "EnemyScript", "Health": "lots"}]}]})");
    // Exactly one problem. This enemy also has no stage and no Animator, but those warnings do not
    // appear beside the error.
    EXPECT_THAT(Problems(), testing::ElementsAre(testing::AllOf(
                                HasSubstr("scenes/level.json:2:"),
                                HasSubstr("/objects/0/components/0/Health: expected a number"))));
}

// The app's demo types are not registered here: only the enemies' files count.
TEST_F(EnemyContentCheck, TheShippedEnemiesAndTheirSandboxAreClean) {
    engine::ValidationReport report = engine::ValidateContent(RAILSTRIKE_CONTENT);
    // Only problems in files with "enem" in their path below the content folder count; the others
    // are passed over.
    EXPECT_THAT(ProblemsOf(report.problems, {"enem"}), testing::IsEmpty());
    // Shows that templates were really read, as an empty folder would also give no problems.
    EXPECT_GE(report.templates, 8);
}

}  // namespace
}  // namespace game_test
