// Whole runs from the boot scene: the level reached, the version stored, and one
// run against the local services server on a loopback port.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "app/exit_codes.hpp"
#include "app/headless_run.hpp"
#include "engine/platform/log.hpp"
#include "engine/services/app_facts.hpp"
#include "engine/storage/key_value_store.hpp"
#include "loopback_services.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

using testing::HasSubstr;
using testing::Not;

// These tests run the game headless inside the test process and judge it by its exit code, its
// JSON report, the captured streams and the key-value store left on disk. A test adjusts options_
// and then calls Run, which starts the run and parses the report. The data folder lasts as long as
// the fixture, so a second Run in one test continues from what the first one stored. The returning
// player and the single configuration fetch are both tested that way. The malformed setting test
// calls RunHeadless itself, because Run expects success.
class ServicesRunTest : public testing::Test {
  protected:
    ServicesRunTest() {
        options_.headless = true;
        options_.content = RAILSTRIKE_CONTENT;
        options_.data_dir = folder_.Path() / "data";
        options_.report = folder_.Path() / "report.json";
        options_.frames = 600;
    }
    // Both streams are emptied first, so later checks on them see the latest run only. A wrong
    // exit code is recorded without ending the test, and a report that is not JSON parses to a
    // discarded value instead of throwing here.
    nlohmann::json Run() {
        out_.str("");
        err_.str("");
        EXPECT_EQ(RunHeadless(options_, out_, err_), kExitOk) << err_.str();
        std::ifstream stream(*options_.report);
        return nlohmann::json::parse(stream, nullptr, false);
    }
    // Opens the file anew on each call. Used as a temporary, the store is closed at the end of the
    // statement, before the next Run opens the same file.
    std::unique_ptr<engine::KeyValueStore> Store() {
        return engine::KeyValueStore::Open(options_.data_dir / engine::KeyValueStore::kFileName);
    }

    testing_support::TempFolder folder_;
    Options options_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(ServicesRunTest, TheDefaultRunBootsIntoTheLevelReached) {
    nlohmann::json report = Run();
    // The fallback of -1 is no real scene, so a report without the key fails too.
    EXPECT_EQ(report.value("scene", -1), 1) << "an empty store starts at level 1";
    EXPECT_EQ(report.value("status", ""), "pause");
    EXPECT_EQ(Store()->GetString("app.version"), "0.1.0");
    EXPECT_EQ(err_.str(), "") << "no services address: nothing to say";

    Store()->SetInt("CurrentLevel", 3);
    report = Run();
    EXPECT_EQ(report.value("scene", -1), 3) << "a returning player resumes at the group reached";
    // --level still starts straight at a scene.
    options_.level = 2;
    // Level 3 was stored above, so getting 2 shows that the option wins over saved progress.
    EXPECT_EQ(Run().value("scene", -1), 2);
}

TEST_F(ServicesRunTest, AWinAfterTheBootSceneShowsAHouseInterstitial) {
    // Autostart and the bot wait for the level the boot scene loads.
    options_.autostart = true;
    options_.autoplay = true;
    // At 1/60 s a frame this is 200 s of game time, within which the bot has to win.
    options_.frames = 12000;
    nlohmann::json report = Run();
    ASSERT_EQ(report.value("status", ""), "win") << out_.str();
    EXPECT_EQ(report.value("scene", -1), 1);
    EXPECT_EQ(report["ads"].value("interstitial_requests", 0), 1);
    // Whether the machine has a network decides whether the request is shown.
    engine::Reachability network = engine::ProbeNetwork();
    EXPECT_EQ(report["ads"].value("interstitial_shows", -1),
              network == engine::Reachability::None ? 0 : 1);
}

TEST_F(ServicesRunTest, AgainstTheServicesServerTheConfigurationIsFetchedOnceAndTheReportsArrive) {
    testing_support::LoopbackServices services;
    options_.services_address = services.Address();
    options_.frames = 120;
    nlohmann::json report = Run();
    EXPECT_EQ(report.value("scene", -1), 1);
    EXPECT_EQ(report["ads"].value("interstitial_requests", 0), 1) << "the boot scene preloads one";
    EXPECT_EQ(services.Server().ConfigsServed(), 1);
    std::unique_ptr<engine::KeyValueStore> store = Store();
    EXPECT_THAT(store->GetString("remote.values"), HasSubstr("from the server"));
    // Closes this handle before the second run opens the same store.
    store.reset();
    Run();  // the same version again: no second fetch
    EXPECT_EQ(services.Server().ConfigsServed(), 1);

    std::ifstream stream(services.AnalyticsFile());
    std::string all((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_THAT(all, HasSubstr("\"install_connect\""));
    EXPECT_THAT(all, HasSubstr("\"app_activation\""));
    EXPECT_THAT(all, HasSubstr("\"screen_view\""));
    // The build's keys are never sent, logged or reported.
    for (const char* key :
         {"0f1e2d3c", "PLACEHOLDER0INSTALL0TRACKING0KEY", "Placeholder0Dev0Key000"}) {
        // The streams hold the second run's text, since Run clears them, while the report is the
        // first run's.
        EXPECT_THAT(all, Not(HasSubstr(key)));
        EXPECT_THAT(err_.str() + out_.str() + report.dump(), Not(HasSubstr(key)));
    }
}

TEST_F(ServicesRunTest, AServerThatIsDownCostsTheBootNothing) {
    options_.services_address =
        "http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort());
    options_.frames = 30;
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it must be removed before the test
    // returns. Each line is copied because a view need not outlive the call.
    engine::Log::SetSink(
        [&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    nlohmann::json report = Run();
    engine::Log::SetSink(nullptr);
    EXPECT_EQ(report.value("scene", -1), 1);
    EXPECT_THAT(lines,
                testing::Contains(HasSubstr("remote configuration not fetched: cannot connect")));
    EXPECT_LE(lines.size(), 3u) << "the configuration, the ads and the analytics say it once each";
}

TEST_F(ServicesRunTest, AMalformedSettingIsReportedAtItsPlace) {
    std::filesystem::path content = folder_.Path() / "content";
    std::filesystem::create_directories(content / "scenes");
    std::ofstream(content / "project.json")
        << "{\"format\": 1, \"scenes\": [\"scenes/boot.json\"],\n \"settings\": {\"ad_app_key\": "
           "\"XYZ\"}}";
    std::ofstream(content / "scenes/boot.json") << "{\"format\": 1}";
    options_.content = content;
    EXPECT_EQ(RunHeadless(options_, out_, err_), kExitSceneLoad);
    EXPECT_THAT(err_.str(), HasSubstr("project.json:2:"));
    EXPECT_THAT(err_.str(), HasSubstr("/settings/ad_app_key: expected 8 lower-case hexadecimal"));
    EXPECT_THAT(err_.str(), Not(HasSubstr("XYZ")));
}

}  // namespace
}  // namespace railstrike
