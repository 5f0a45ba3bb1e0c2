// Remote configuration over HTTP against the local services server on loopback.

#include <gmock/gmock.h>

#include <optional>

#include "engine/services/remote_config.hpp"
#include "loopback_services.hpp"
#include "services_fixture.hpp"

namespace services_test {
namespace {

using railstrike::ServerFault;
using testing::HasSubstr;
using testing_support::LoopbackServices;

// Drives engine::RemoteConfig through whole fetches and engine::ParseConfigDocument on its own. A
// fixture test builds a config from SettingsFor, starts a fetch, then drains the inherited queue
// until the callback reports. The checks cover the callback's answer, the readable texts, the log
// lines and the in-memory store. That store belongs to the fixture, so several RemoteConfig
// objects in one test see the same saved values. The ConfigDocumentTest cases need no server,
// queue or store.
class RemoteConfigTest : public ServicesFixture {
  protected:
    engine::ServiceSettings SettingsFor(const std::string& address) {
        engine::ServiceSettings settings;
        settings.services_address = address;
        settings.fetch_timeout_seconds = 0.3;  // tests never wait long
        return settings;
    }
    // One fetch to its end: whether it activated, or nullopt when it never ended.
    std::optional<bool> FetchOnce(engine::RemoteConfig& config) {
        // Stays nullopt until the callback runs. Compared with a plain bool, nullopt equals
        // neither true nor false, so a fetch that never ends fails both kinds of expectation in
        // the callers.
        std::optional<bool> outcome;
        config.FetchAndActivate([&](bool activated) { outcome = activated; });
        EXPECT_FALSE(outcome.has_value()) << "the end of a fetch never runs inside the call";
        // The callback is delivered by draining the queue on this thread, so without this loop the
        // outcome would never arrive. It gives up after the fixture's default of 3 seconds.
        DrainUntil([&] { return outcome.has_value(); });
        return outcome;
    }
    engine::FixedAppFacts facts_;
};

TEST_F(RemoteConfigTest, AFetchActivatesTheServedValuesAndKeepsThemForTheNextRun) {
    LoopbackServices services;
    {
        engine::RemoteConfig config(SettingsFor(services.Address()), facts_, queue_);
        // The two defaults test both directions: "welcome_text" is also served and must be
        // overridden, while "only_default" is not served and must survive activation.
        config.SetDefaults({{"welcome_text", "default"}, {"only_default", "d"}});
        EXPECT_EQ(config.Text("welcome_text"), "default");
        EXPECT_EQ(FetchOnce(config), true);
        EXPECT_EQ(config.Text("welcome_text"), "from the server");
        EXPECT_EQ(config.Text("bonus"), "7");
        EXPECT_EQ(config.Text("only_default"), "d");
        EXPECT_EQ(config.Text("unknown"), "");
    }
    EXPECT_EQ(services.Server().ConfigsServed(), 1);
    // A later run, with the server gone: the activated values are still there.
    engine::RemoteConfig later(SettingsFor(""), facts_, queue_);
    // This object gets no defaults and fetches nothing, so the text can come only from what the
    // first run saved in the shared store.
    EXPECT_EQ(later.Text("welcome_text"), "from the server");
    EXPECT_EQ(later.Text("bonus"), "7");
}

// Every failure ends the task (callback called, not activated), leaves the
// values as they were and writes exactly one line that says why.
TEST_F(RemoteConfigTest, EveryFailureEndsTheTaskWithTheValuesUnchangedAndOneLine) {
    struct Case {
        const char* name;
        ServerFault fault;
        double slow_seconds;
        std::string config;  // served as is
        const char* said;
    };
    // The 'x' run alone is as long as the limit. The 9 characters before it and the 2 after it
    // make the body 11 bytes too long, while it stays well-formed JSON, so size is the one reason
    // to refuse it.
    const std::string big =
        "{\"big\": \"" + std::string(engine::RemoteConfig::kMaxBytes, 'x') + "\"}";
    // The three transport faults serve a valid body, so the refusal must come from the timeout or
    // the status. In the wrong-type row "a" is valid and comes first, so a parser that applied
    // values as it went would change it and fail the check on "a".
    const Case cases[] = {
        {"slower than the timeout", ServerFault::Slow, 0.6, R"({"a": 1})", "within 0.3 s"},
        {"HTTP 500", ServerFault::ServerError, 0, R"({"a": 1})", "HTTP 500"},
        {"a redirect loop", ServerFault::RedirectLoop, 0, R"({"a": 1})", "HTTP 302"},
        {"malformed JSON", ServerFault::None, 0, R"({"a": 1,)", "not JSON"},
        {"not an object", ServerFault::None, 0, R"([1, 2])", "not a JSON object"},
        {"a body over the limit", ServerFault::None, 0, big, "larger than 1048576 bytes"},
        {"a value of the wrong type", ServerFault::None, 0, R"({"a": 1, "list": [1, 2]})",
         "\"list\" is an array"},
        {"a fraction", ServerFault::None, 0, R"({"ratio": 0.5})", "\"ratio\" is a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Log lines pile up in the fixture across cases. Clearing them here makes the count of one
        // below belong to this case.
        log_.clear();
        LoopbackServices services(c.fault, c.slow_seconds);
        services.SetConfig(c.config);
        engine::RemoteConfig config(SettingsFor(services.Address()), facts_, queue_);
        config.SetDefaults({{"a", "default"}});
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FetchOnce(config), false);
        // The timeout is 0.3 s, so 900 ms leaves room for a busy machine yet still shows that the
        // fetch was cut off.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
        EXPECT_EQ(config.Text("a"), "default");
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_THAT(Log()[0], HasSubstr(c.said));
        // Nothing may be saved either, or a refused reply would surface as activated values in a
        // later run.
        EXPECT_EQ(engine::Store::GetString(engine::RemoteConfig::kStoreKey), "");
    }
}

TEST_F(RemoteConfigTest, NoServerNoNetworkOrNoAddressEndAtOnce) {
    struct Case {
        const char* name;
        std::string address;
        engine::Reachability network;
        std::size_t lines;
    };
    // An unset address means the service is off, which is not worth a log line, so that row
    // expects 0. The other two rows are real failures and expect 1.
    const Case cases[] = {
        {"server down", "http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()),
         engine::Reachability::LocalNetwork, 1},
        {"no network to a distant server", "http://192.0.2.1:80", engine::Reachability::None, 1},
        {"no address configured", "", engine::Reachability::LocalNetwork, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        facts_.network = c.network;
        engine::RemoteConfig config(SettingsFor(c.address), facts_, queue_);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FetchOnce(config), false);
        // 250 ms is below the 300 ms fetch timeout, so a fetch that merely waited for its timeout
        // would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
        EXPECT_EQ(Log().size(), c.lines);
    }
}

TEST_F(RemoteConfigTest,
       ASecondRequestDuringAFetchJoinsItAndAStoredValueThatNoLongerReadsIsDropped) {
    // Must be stored before the config is built, so that the object meets the unreadable text as a
    // saved value. With no defaults set, the lookup below then gives "".
    engine::Store::SetString(engine::RemoteConfig::kStoreKey, "{broken");
    // A delay of 0.1 s keeps the first fetch open while the second request arrives, and stays
    // under the 0.3 s timeout so that it still succeeds.
    LoopbackServices services(ServerFault::Slow, 0.1);
    engine::RemoteConfig config(SettingsFor(services.Address()), facts_, queue_);
    EXPECT_EQ(config.Text("welcome_text"), "");
    int ended = 0;
    // Adds 1 for an activated fetch and 0 for a failed one, so the sum reaches 2 only when both
    // callers are told true.
    config.FetchAndActivate([&](bool activated) { ended += activated; });
    config.FetchAndActivate([&](bool activated) { ended += activated; });
    ASSERT_TRUE(DrainUntil([&] { return ended == 2; }));
    EXPECT_EQ(config.FetchesStarted(), 1);
    EXPECT_EQ(services.Server().ConfigsServed(), 1);
}

TEST(ConfigDocumentTest, ValuesBecomeTheirTexts) {
    std::map<std::string, std::string> values;
    std::string error;
    ASSERT_TRUE(engine::ParseConfigDocument(R"({"s": "x,y", "i": -12, "b": true, "f": false})",
                                            values, error));
    EXPECT_EQ(values, (std::map<std::string, std::string>{
                          {"s", "x,y"}, {"i", "-12"}, {"b", "true"}, {"f", "false"}}));
}

// The reason goes to the log as one line: a server's key is shown escaped and
// cut short, whatever bytes it holds (fuzzing found a key with a NUL and a
// newline written as it stood).
TEST(ConfigDocumentTest, ARefusedReplyNamesItsKeyOnOneShortLine) {
    const std::string long_key(5000, 'k');
    // The raw strings hold JSON escapes, so the parser yields a key with a real NUL, newline or
    // accented letter, and the error must escape it again. The 5000-letter key is cut to 40
    // letters followed by "...".
    const struct {
        std::string body;
        std::string error;
    } cases[] = {
        {R"({"+a\u0000": 1.5})",
         R"("+a\u0000" is a number, expected a string, an integer or a boolean)"},
        {R"({"line\nforged: ok": null})",
         R"("line\nforged: ok" is a null, expected a string, an integer or a boolean)"},
        {R"({"caf\u00e9": [1]})",
         R"("caf\u00e9" is an array, expected a string, an integer or a boolean)"},
        {"{\"" + long_key + "\": {}}",
         "\"" + std::string(40, 'k') +
             "...\" is an object, expected a string, an integer or a boolean"},
    };
    for (const auto& c : cases) {
        // Starts with one entry to show that a refused document neither clears the caller's map
        // nor adds to it.
        std::map<std::string, std::string> values = {{"kept", "yes"}};
        std::string error;
        EXPECT_FALSE(engine::ParseConfigDocument(c.body, values, error)) << c.body;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(values.size(), 1u);
    }
}

}  // namespace
}  // namespace services_test
