// Start-up: the reports' order, the boot scene, the configuration once per version.

#include <gmock/gmock.h>

#include "engine/core/time.hpp"
#include "engine/services/remote_config.hpp"
#include "game/services/remote_config_events.hpp"
#include "loopback_services.hpp"
#include "services_game_fixture.hpp"

namespace game_test {
namespace {

using testing::ElementsAre;
using testing_support::LoopbackServices;

// Runs application starts against the fixture's host and checks what they leave behind: reported
// events, the level loaded, the stored version and the configuration values. A start creates a
// host, runs the start-up hook, loads the boot scene and steps until a level is active. The store
// carries state from one start to the next, namely the version, the configuration and the outbox,
// so tests either build on it or clear it between rows. Tests that fetch use a loopback server,
// whose address must be in the settings before the host is created.
class BootTest : public ServicesWorld {
  protected:
    // One application start: a fresh host of `version`, the start-up hook,
    // the boot scene; true once a level is active.
    bool Start(const std::string& version) {
        StartServices(version);
        GameSettings::OnStartup();
        EXPECT_TRUE(World().LoadSceneNow(0));
        return StepUntilLevel();
    }
    // Gives the names of the stored reports in order. An entry without an event field is a user
    // property and is listed as "property " and its name, as in "property screen_view".
    std::vector<std::string> Outbox() {
        std::vector<std::string> names;
        for (const auto& event :
             nlohmann::json::parse(engine::Store::GetString("analytics.outbox")))
            names.push_back(event.value("event", "property " + event.value("user_property", "")));
        return names;
    }
};

TEST_F(BootTest, TheStartUpHookReportsInItsOrderBeforeTheFrameSettings) {
    StartServices();
    // Any value other than the final 60 would do. Reading 30 during the reports shows that they
    // ran before the frame settings.
    engine::Time::SetTargetFrameRate(30);
    int rate_during_reports = 0;
    // The wrapper calls this copy. Calling GameSettings::StartupReports from inside it would call
    // the wrapper itself without end.
    auto reports = GameSettings::StartupReports;
    // Captures locals by reference, so it must not run after the test body. The fixture's
    // destructor clears the hook.
    GameSettings::StartupReports = [&] {
        reports();
        rate_during_reports = engine::Time::TargetFrameRate();
    };
    GameSettings::OnStartup();
    EXPECT_THAT(Outbox(), ElementsAre("install_connect", "app_activation", "property screen_view"));
    EXPECT_EQ(rate_during_reports, 30);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
    // The second activation of a run reports without initialising again.
    Analytics::SocialSdkEvents::ActivateApp();
    EXPECT_EQ(Outbox().back(), "app_activation");
    std::string outbox = engine::Store::GetString("analytics.outbox");
    EXPECT_EQ(outbox.find(settings_.install_tracking_key), std::string::npos)
        << "no key is reported";
}

TEST_F(BootTest, LevelStartWinAndLossAreReportedWithTheLevel) {
    StartServices();
    ASSERT_TRUE(World().LoadSceneNow(2));
    Step();
    for (GameStatus status : {GameStatus::playing, GameStatus::pause, GameStatus::win,
                              GameStatus::playing, GameStatus::gameover})
        GameManager::ChangeGameStatus(status);
    // The pause between playing and win adds nothing: five changes give four reports.
    EXPECT_THAT(Outbox(), ElementsAre("level_start", "level_win", "level_start", "level_loss"));
    auto events = nlohmann::json::parse(engine::Store::GetString("analytics.outbox"));
    // The level is the build index of the loaded scene, 2 here, for wins and losses as well as
    // starts.
    for (const auto& event : events)
        EXPECT_EQ(event["parameters"]["level"], 2);
    // A second session of the same process reports each change once, not twice.
    StartServices();
    GameManager::ChangeGameStatus(GameStatus::win);
    // The outbox lives in the store and outlasts the first host: four reports from before and one
    // for this win. A handler left over from the first session would make it six.
    EXPECT_EQ(Outbox().size(), 5u);
}

TEST_F(BootTest, TheBootSceneLoadsTheStoredLevelOnceTheConfigurationIsReady) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        int loaded;
        std::size_t lines;
    };
    // The build list holds levels 1 to 5, so 9 and -2 both fall back to level 1 and write one log
    // line. An empty store gives level 1 too, but silently.
    const Case cases[] = {{"an empty store", std::nullopt, 1, 0},
                          {"a returning player", 3, 3, 0},
                          {"a level this build does not have", 9, 1, 1},
                          {"a damaged value", -2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the version left by the previous row as well. With it in place the next start
        // would fetch nothing and have no configuration to wait for.
        engine::Store::DeleteAll();
        log_lines_.clear();
        if (c.stored) engine::Store::SetInt("CurrentLevel", *c.stored);
        StartServices();
        ASSERT_TRUE(World().LoadSceneNow(0));
        Step();
        EXPECT_EQ(ActiveBuildIndex(), 0) << "the level waits for the configuration";
        EXPECT_EQ(ads_->Count("load"), 1) << "an interstitial is preloaded";
        ASSERT_TRUE(StepUntilLevel());
        EXPECT_EQ(ActiveBuildIndex(), c.loaded);
        EXPECT_EQ(GameManager::Status, GameStatus::pause);
        EXPECT_EQ(engine::Store::GetString("app.version"), "1.0.0");
        EXPECT_EQ(log_lines_.size(), c.lines);
    }
}

TEST_F(BootTest, TheConfigurationIsFetchedOncePerVersion) {
    // One server serves all the runs, so its count adds up over them.
    LoopbackServices services;
    settings_.services_address = services.Address();
    struct Run {
        const char* version;
        int fetched_so_far;
    };
    // First start, the same version twice more, an update, and the update again.
    const Run runs[] = {{"1.0.0", 1}, {"1.0.0", 1}, {"1.0.0", 1}, {"1.1.0", 2}, {"1.1.0", 2}};
    for (const Run& s : runs) {
        SCOPED_TRACE(s.version);
        ASSERT_TRUE(Start(s.version));
        EXPECT_EQ(services.Server().ConfigsServed(), s.fetched_so_far);
        EXPECT_EQ(engine::Store::GetString("app.version"), s.version);
        // Holds in the runs without a fetch too, where the values come from what an earlier run
        // stored.
        EXPECT_EQ(Analytics::RemoteConfigEvents::GetStringValue("welcome_text"), "from the server");
        EXPECT_EQ(Analytics::RemoteConfigEvents::GetIntValue("bonus"), 7);
    }
}

TEST_F(BootTest, ASecondStartOfTheSameVersionLoadsTheLevelInTheFirstFrame) {
    // Stands in for an earlier start: a stored version equal to the host's means that no fetch is
    // due.
    engine::Store::SetString("app.version", "1.0.0");
    StartServices("1.0.0");
    ASSERT_TRUE(World().LoadSceneNow(0));
    Step();
    EXPECT_EQ(host_->Config().FetchesStarted(), 0);
    Step();
    EXPECT_EQ(ActiveBuildIndex(), 1);
}

// Whatever the server does, the game goes on to its level, the getters keep
// their defaults and the version is stored.
TEST_F(BootTest, AFailingServerStillLeadsToTheLevelWithTheDefaults) {
    struct Case {
        const char* name;
        railstrike::ServerFault fault;
        double slow_seconds;
        const char* config;
    };
    // The slow answer takes 0.6 s against the fixture's timeout of 0.3 s. In the last row
    // welcome_text is well formed, yet its default stays: one bad value rejects the whole
    // configuration.
    const Case cases[] = {
        {"slower than the timeout", railstrike::ServerFault::Slow, 0.6, "{}"},
        {"HTTP 500", railstrike::ServerFault::ServerError, 0, "{}"},
        {"a redirect loop", railstrike::ServerFault::RedirectLoop, 0, "{}"},
        {"malformed JSON", railstrike::ServerFault::None, 0, "{\"welcome_text\": "},
        {"a value of the wrong type", railstrike::ServerFault::None, 0,
         R"({"welcome_text": "x", "level_rewards": [1, 2]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the version stored by the previous row would suppress the fetch, and the
        // fault would never be met.
        engine::Store::DeleteAll();
        log_lines_.clear();
        LoopbackServices services(c.fault, c.slow_seconds);
        services.SetConfig(c.config);
        settings_.services_address = services.Address();
        ASSERT_TRUE(Start("1.0.0"));
        EXPECT_EQ(ActiveBuildIndex(), 1);
        EXPECT_EQ(engine::Store::GetString("app.version"), "1.0.0");
        EXPECT_EQ(Analytics::RemoteConfigEvents::GetStringValue("welcome_text"), "Ready?");
        EXPECT_THAT(Analytics::RemoteConfigEvents::GetListInt("level_rewards"),
                    ElementsAre(10, 20, 30));
        EXPECT_LE(log_lines_.size(), 1u);
        // The server is a local of the loop body, so the host that talks to it is taken down
        // first.
        StopServices();
    }
}

TEST_F(BootTest, TheTypedGettersReadTheTexts) {
    // Puts the configuration into the store directly, as texts, so the getters can be tested
    // without a server.
    engine::Store::SetString(engine::RemoteConfig::kStoreKey,
                             nlohmann::json({{"empty", ""},
                                             {"one", "1"},
                                             {"two", "2"},
                                             {"zero", "0"},
                                             {"minus", "-1"},
                                             {"list", "3,-4,5"},
                                             {"spaces", " 12 "},
                                             {"plus", "+8"},
                                             {"word", "abc"},
                                             {"fraction", "2.5"},
                                             {"huge", "99999999999"},
                                             {"holes", "1,,2, x ,3,"},
                                             {"yes", "true"},
                                             {"no", "False"}})
                                 .dump());
    StartServices();
    using Analytics::RemoteConfigEvents;
    struct Case {
        const char* key;
        int32_t as_int;
        bool as_bool;
        std::vector<int32_t> as_list;
    };
    // A text that is not wholly a number in the int32_t range reads as 0, so 99999999999 gives 0
    // and does not wrap. A bool is true for "true" or a number above zero: 2 is true, -1 is not. A
    // list drops the items it cannot read, so "1,,2, x ,3," gives 1, 2, 3.
    const Case cases[] = {
        {"missing", 0, false, {}},      {"empty", 0, false, {}},    {"one", 1, true, {1}},
        {"two", 2, true, {2}},          {"zero", 0, false, {0}},    {"minus", -1, false, {-1}},
        {"list", 0, false, {3, -4, 5}}, {"spaces", 12, true, {12}}, {"plus", 8, true, {8}},
        {"word", 0, false, {}},         {"fraction", 0, false, {}}, {"huge", 0, false, {}},
        {"holes", 0, false, {1, 2, 3}}, {"yes", 0, true, {}},       {"no", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RemoteConfigEvents::GetIntValue(c.key), c.as_int);
        EXPECT_EQ(RemoteConfigEvents::GetBoolValue(c.key), c.as_bool);
        EXPECT_EQ(RemoteConfigEvents::GetListInt(c.key), c.as_list);
    }
    // The number getters ignore the spaces around 12, but the string getter returns the text
    // unchanged.
    EXPECT_EQ(RemoteConfigEvents::GetStringValue("spaces"), " 12 ");
    EXPECT_EQ(RemoteConfigEvents::GetStringValue("welcome_text"), "")
        << "defaults are handed over by SetRemoteConfig";
}

}  // namespace
}  // namespace game_test
