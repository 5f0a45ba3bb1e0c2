// A headless run called in-process: the result line, the report, where the
// store goes, and the requests this build must refuse.

#include "app/headless_run.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "app/exit_codes.hpp"
#include "engine/core/random.hpp"
#include "engine/core/world.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "result_line.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

using testing::HasSubstr;
using testing_support::ParseResultLine;
using testing_support::TempFolder;

// Each test adjusts the options, calls the run in-process and then reads the exit code, the two
// captured streams and the files left in the temporary folder. The constructor selects the demo
// scene, which the derived content fixture switches off again.
class HeadlessRunTest : public testing::Test {
  protected:
    HeadlessRunTest() {
        options_.headless = true;
        options_.demo = true;
        options_.data_dir = folder_.Path() / "data";  // never the user's own store
    }

    // Both streams keep their text from one call to the next, so a test that runs twice must empty
    // the stream it checks in between.
    int Run() { return RunHeadless(options_, out_, err_); }
    std::filesystem::path StoreFile() const {
        return options_.data_dir / engine::KeyValueStore::kFileName;
    }

    TempFolder folder_;
    Options options_;
    std::ostringstream out_;
    std::ostringstream err_;
};

// A missing or malformed file gives a discarded value instead of a parse exception.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream stream(file);
    return nlohmann::json::parse(stream, nullptr, /*allow_exceptions=*/false);
}

TEST(RunSummaryTest, ResultLineAndReportCarryTheSameFields) {
    // The two empty optionals must leave no key behind: the report is compared as a whole object,
    // so an extra key fails as surely as a missing one. The scene, 1 here, appears in the report
    // but not in the result line.
    RunSummary summary{"none", 120, 11, 3, std::nullopt, 1, std::nullopt};
    EXPECT_EQ(ResultLine(summary), "result: status=none frames=120 objects=11 routines=3");
    EXPECT_EQ(
        ReportJson(summary),
        nlohmann::json(
            {{"status", "none"}, {"frames", 120}, {"objects", 11}, {"routines", 3}, {"scene", 1}}));
    // An autoplay run adds the bot's figures; the result line stays as it is.
    summary.autoplay = AutoplayFigures{40, 12, 9, 2};
    EXPECT_EQ(ResultLine(summary), "result: status=none frames=120 objects=11 routines=3");
    EXPECT_EQ(ReportJson(summary), nlohmann::json({{"status", "none"},
                                                   {"frames", 120},
                                                   {"objects", 11},
                                                   {"routines", 3},
                                                   {"scene", 1},
                                                   {"shots_fired", 40},
                                                   {"hits", 12},
                                                   {"head_shots", 9},
                                                   {"enemy_shots", 2}}));
}

// The printed line is parsed back into a summary, which then serves as the expected value for the
// report, so the two outputs are checked against each other without fixing the object or routine
// count.
TEST_F(HeadlessRunTest, PrintsOneResultLineWritesTheReportAndOpensTheStoreInTheDataDir) {
    options_.frames = 120;
    options_.seed = 99;
    options_.report = folder_.Path() / "report.json";
    ASSERT_EQ(Run(), kExitOk) << err_.str();

    std::optional<RunSummary> printed = ParseResultLine(out_.str());
    ASSERT_TRUE(printed.has_value()) << out_.str();
    EXPECT_EQ(printed->status, "none");
    EXPECT_EQ(printed->frames, 120u);
    EXPECT_GT(printed->objects, 0u);
    EXPECT_GT(printed->routines, 0u);  // the demo's spawner waits between drones
    // The report holds the result line's fields and, beyond them, the scene and the ads.
    nlohmann::json report = ReadJson(*options_.report);
    const nlohmann::json expected = ReportJson(*printed);
    for (const char* key : {"status", "frames", "objects", "routines"})
        EXPECT_EQ(report[key], expected[key]) << key;
    // The fallback of -2 differs from the expected 0, so a report without a scene fails here
    // instead of passing by default; the -1 below does the same for the ad count.
    EXPECT_EQ(report.value("scene", -2), 0) << "the demo scene is the build list's only scene";
    EXPECT_EQ(report["ads"].value("interstitial_shows", -1), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(StoreFile()));
    // The seed is read after the run has returned, so it has to outlive the world that used it.
    EXPECT_EQ(engine::Random::CurrentSeed(), 99u);
    EXPECT_EQ(engine::Store::Current(), nullptr) << "the store must be released with the run";
    EXPECT_EQ(engine::World::TryCurrent(), nullptr) << "the world must go with the run";
}

TEST_F(HeadlessRunTest, FramesReportedAreTheFramesRun) {
    // Zero checks that a run without a single frame still succeeds and prints its line.
    for (int frames : {0, 1, 61}) {
        SCOPED_TRACE(frames);
        options_.frames = frames;
        out_.str("");
        ASSERT_EQ(Run(), kExitOk) << err_.str();
        // The space after the number keeps a count of 1 from matching 10 or 120.
        EXPECT_THAT(out_.str(), HasSubstr(" frames=" + std::to_string(frames) + " "));
    }
}

// A content folder of its own: a project with two scenes, one of them broken.
class ContentRunTest : public HeadlessRunTest {
  protected:
    // The base constructor has already run, so the folder exists and its demo choice can be
    // overridden here.
    ContentRunTest() {
        // Only these two scenes have a build index, boot 0 and level 1; the extra and broken
        // scenes can be reached by file path alone.
        Write("project.json",
              R"({"format": 1, "scenes": ["scenes/boot.json", "scenes/level.json"]})");
        Write("scenes/boot.json", R"({"format": 1})");
        Write("scenes/level.json", R"({"format": 1, "objects": [{"name": "A"}, {"name": "B"}]})");
        Write("scenes/extra.json", R"({"format": 1, "objects": [{"name": "Only"}]})");
        // The text stays on one line because a test expects the problem at 1:96, the column of the
        // opening quote of "x", counted from 1. Changing anything before that value moves the
        // column.
        Write(
            "scenes/broken.json",
            R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Spinner", "DegreesPerSecond": "x"}]}]})");
        options_.demo = false;
        options_.content = Content();
        options_.frames = 2;
    }
    std::filesystem::path Content() const { return folder_.Path() / "content"; }
    // The parent folders come first because opening an output stream does not create them. The
    // stream is a temporary, so the file is flushed and closed before the function returns.
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((Content() / relative).parent_path());
        std::ofstream(Content() / relative) << text;
    }
};

TEST_F(ContentRunTest, ScenesComeFromTheContentFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> scene;  // relative to the content folder
        std::optional<int> level;
        std::size_t objects;
    };
    const Case cases[] = {
        // The boot scene of this project has no start-up step, so it stays.
        {"default: the boot scene", std::nullopt, std::nullopt, 0},
        {"by build index", std::nullopt, 0, 0},
        {"by file, in the build list", "scenes/level.json", std::nullopt, 2},
        {"by file, outside the build list", "scenes/extra.json", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The options carry over from case to case, so a scene file set earlier would otherwise
        // still be there for a case that names none. The level needs no reset, as the assignment
        // below also copies an empty value.
        options_.scene_file.reset();
        if (c.scene) options_.scene_file = Content() / *c.scene;
        options_.level = c.level;
        out_.str("");
        ASSERT_EQ(Run(), kExitOk) << err_.str();
        std::optional<RunSummary> printed = ParseResultLine(out_.str());
        ASSERT_TRUE(printed.has_value()) << out_.str();
        EXPECT_EQ(printed->objects, c.objects);
    }
}

TEST_F(ContentRunTest, ASceneThatCannotLoadExitsWithThreeAfterEveryProblem) {
    options_.scene_file = Content() / "scenes/broken.json";
    EXPECT_EQ(Run(), kExitSceneLoad);
    // A scene that fails to load must leave standard output empty, without even a partial result
    // line.
    EXPECT_EQ(out_.str(), "");
    EXPECT_THAT(err_.str(), HasSubstr("broken.json:1:96: /objects/0/components/0/DegreesPerSecond: "
                                      "expected a number, found \"x\""));
    // Emptied so that the second check sees only the messages of the second run.
    err_.str("");
    options_.scene_file.reset();
    // The list holds indexes 0 and 1, so 2 is the first one past its end.
    options_.level = 2;
    EXPECT_EQ(Run(), kExitSceneLoad);
    EXPECT_THAT(err_.str(), HasSubstr("there is no scene 2 in the build list (0..1)"));
}

TEST_F(HeadlessRunTest, AnUnwritableReportFailsTheRunAfterTheResultLine) {
    options_.frames = 2;
    // The test never creates this parent folder, and the expected failure depends on the run not
    // creating it either.
    options_.report = folder_.Path() / "missing folder" / "report.json";
    EXPECT_EQ(Run(), kExitFailure);
    EXPECT_THAT(out_.str(), HasSubstr("result: status=none frames=2 "));
    EXPECT_THAT(err_.str(), HasSubstr("cannot write the report"));
}

}  // namespace
}  // namespace railstrike
