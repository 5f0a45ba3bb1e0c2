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

class HeadlessRunTest : public testing::Test {
  protected:
    HeadlessRunTest() {
        options_.headless = true;
        options_.data_dir = folder_.Path() / "data";  // never the user's own store
    }

    int Run() { return RunHeadless(options_, out_, err_); }
    std::filesystem::path StoreFile() const {
        return options_.data_dir / engine::KeyValueStore::kFileName;
    }

    TempFolder folder_;
    Options options_;
    std::ostringstream out_;
    std::ostringstream err_;
};

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream stream(file);
    return nlohmann::json::parse(stream, nullptr, /*allow_exceptions=*/false);
}

TEST(RunSummaryTest, ResultLineAndReportCarryTheSameFields) {
    RunSummary summary{"none", 120, 11, 3};
    EXPECT_EQ(ResultLine(summary), "result: status=none frames=120 objects=11 routines=3");
    EXPECT_EQ(
        ReportJson(summary),
        nlohmann::json({{"status", "none"}, {"frames", 120}, {"objects", 11}, {"routines", 3}}));
}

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
    EXPECT_EQ(ReadJson(*options_.report), ReportJson(*printed));
    EXPECT_TRUE(std::filesystem::is_regular_file(StoreFile()));
    EXPECT_EQ(engine::Random::CurrentSeed(), 99u);
    EXPECT_EQ(engine::Store::Current(), nullptr) << "the store must be released with the run";
    EXPECT_EQ(engine::World::TryCurrent(), nullptr) << "the world must go with the run";
}

TEST_F(HeadlessRunTest, FramesReportedAreTheFramesRun) {
    for (int frames : {0, 1, 61}) {
        SCOPED_TRACE(frames);
        options_.frames = frames;
        out_.str("");
        ASSERT_EQ(Run(), kExitOk) << err_.str();
        EXPECT_THAT(out_.str(), HasSubstr(" frames=" + std::to_string(frames) + " "));
    }
}

TEST_F(HeadlessRunTest, SceneFileRequestsAreRefusedWithThreeBeforeAnythingRuns) {
    struct Case {
        std::optional<std::filesystem::path> scene_file;
        std::optional<int> level;
        std::string named;
    };
    const Case cases[] = {
        {"levels/one.json", std::nullopt, "levels/one.json"},
        {std::nullopt, 0, "--level 0"},
        {std::nullopt, 4, "--level 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        options_.scene_file = c.scene_file;
        options_.level = c.level;
        err_.str("");
        EXPECT_EQ(Run(), kExitSceneLoad);
        EXPECT_THAT(err_.str(), HasSubstr("cannot be loaded by this build yet"));
        EXPECT_THAT(err_.str(), HasSubstr(c.named));
        EXPECT_EQ(out_.str(), "");
        EXPECT_FALSE(std::filesystem::exists(StoreFile()));
    }
}

TEST_F(HeadlessRunTest, AnUnwritableReportFailsTheRunAfterTheResultLine) {
    options_.frames = 2;
    options_.report = folder_.Path() / "missing folder" / "report.json";
    EXPECT_EQ(Run(), kExitFailure);
    EXPECT_THAT(out_.str(), HasSubstr("result: status=none frames=2 "));
    EXPECT_THAT(err_.str(), HasSubstr("cannot write the report"));
}

}  // namespace
}  // namespace railstrike
