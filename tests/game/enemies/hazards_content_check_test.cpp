// Hazard set-ups that would play wrongly are warned about at their object; the
// shipped hazard templates and their sandbox are clean.

#include <gmock/gmock.h>

#include <filesystem>

#include "engine/data/validate.hpp"
#include "hazards_fixture.hpp"
#include "scratch_files.hpp"

namespace game_test {
namespace {

using testing::HasSubstr;

// Gives each test a small project of its own on disk: the constructor writes the parts that every
// scene shares, and Problems adds the scene under test and runs the content validator over the
// whole folder. No object is stepped or played here; only the validator's messages are judged.
class HazardContentCheck : public HazardsWorld {
  protected:
    HazardContentCheck() {
        root_ = testing_support::MakeScratchFolder("railstrike-hazards-");
        // The project names scenes/level.json before it exists; Problems must write it before
        // validating. The Barrel tag is declared because the test scene puts it on an object.
        testing_support::WriteFile(
            root_, "project.json",
            R"({"format": 1, "scenes": ["scenes/level.json"], "tags": ["Barrel"]})");
        // A real clip for the targets' three sound lists to refer to, so that they raise no
        // problems of their own.
        testing_support::WriteFile(root_, "sounds/hit.json", R"({"format": 1, "type": "AudioClip",
  "voices": [{"wave": "sine", "frequency": 440, "duration": 0.05}]})");
    }
    // GoogleTest builds a new fixture for each test, so the folder and everything in it goes after
    // each one.
    ~HazardContentCheck() override { std::filesystem::remove_all(root_); }

    // Each call overwrites the same scene file, so the result reflects only the scene passed last.
    std::vector<std::string> Problems(const std::string& scene) {
        testing_support::WriteFile(root_, "scenes/level.json", scene);
        return engine::ValidateContent(root_).problems.Formatted();
    }

    std::filesystem::path root_;
};

TEST_F(HazardContentCheck, SetUpsThatPlayWronglyAreWarnedAtTheObject) {
    // Fine Target is the control: its TargetScript sits two levels below the stage and must raise
    // nothing, while Deep Target, three levels below, is warned about. The barrel sets no
    // ExplosionRadius, which is enough for its warning.
    std::vector<std::string> problems = Problems(R"({"format": 1, "objects": [
  {"name": "Stage", "components": [{"type": "EnemyStage"}], "children": [
    {"name": "Hostage", "components": [{"type": "HostageScript"}]},
    {"name": "Carrier", "components": [{"type": "EnemyObject"}]},
    {"name": "Figure", "components": [{"type": "EnemyDismemberable"},
                                      {"type": "EnemyDismemberment", "AmountOfHits": 0}]},
    {"name": "Post", "children": [{"name": "Holder", "children": [
      {"name": "Deep Target", "components": [{"type": "TargetScript",
        "HitSounds": ["sounds/hit.json"], "ErectSounds": ["sounds/hit.json"], "HiltSounds": ["sounds/hit.json"]}]}]}]},
    {"name": "Fine Target", "children": [
      {"name": "Target", "components": [{"type": "TargetScript",
        "HitSounds": ["sounds/hit.json"], "ErectSounds": ["sounds/hit.json"], "HiltSounds": ["sounds/hit.json"]}]}]}]},
  {"name": "Barrel", "tag": "Barrel", "components": [{"type": "ExplosiveBarrel"}]}]})");
    // The match is exact in number but free in order: a sixth problem fails the test as surely as
    // a missing one.
    EXPECT_THAT(problems,
                testing::UnorderedElementsAre(
                    HasSubstr("\"/Stage/Hostage\": a hostage is listed as an entry"),
                    HasSubstr("\"/Stage/Carrier\": an EnemyObject is listed as an entry"),
                    HasSubstr("\"/Stage/Figure\": AmountOfHits is 0: no limb ever comes off"),
                    HasSubstr("\"/Stage/Post/Holder/Deep Target\": its stage never completes"),
                    HasSubstr("\"/Barrel\": ExplosionRadius is 0 or less")));
    // The texts matched above leave out the severity, so it is checked separately.
    for (const std::string& problem : problems)
        EXPECT_THAT(problem, HasSubstr("warning"));
}

TEST_F(HazardContentCheck, TheShippedHazardsAndTheirSandboxAreClean) {
    engine::ValidationReport report = engine::ValidateContent(RAILSTRIKE_CONTENT);
    // The report covers all the shipped content, so it is narrowed to hazard names before being
    // expected empty.
    EXPECT_THAT(
        ProblemsOf(report.problems, {"hazard", "dismember", "zombie", "arrow_carrier", "target_"}),
        testing::IsEmpty());
}

}  // namespace
}  // namespace game_test
