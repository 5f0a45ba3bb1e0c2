// The analytics outbox: kept in the store, sent in batches, retried, capped.

#include <gmock/gmock.h>

#include <fstream>

#include "engine/services/analytics.hpp"
#include "engine/services/http_client.hpp"
#include "loopback_services.hpp"
#include "services_fixture.hpp"

namespace services_test {
namespace {

using testing_support::LoopbackServices;

// Reads a file with one JSON value on each line. A file that does not exist gives an empty list,
// and a line that does not parse throws, which fails the test.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream stream(file);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class AnalyticsTest : public ServicesFixture {
  protected:
    engine::ServiceSettings SettingsFor(const std::string& address) {
        engine::ServiceSettings settings;
        settings.services_address = address;
        // A short limit keeps the tests quick when a send gets no answer.
        settings.fetch_timeout_seconds = 0.3;
        return settings;
    }
    // Pumps (as frames do) until the send in flight has ended.
    void SendNow(engine::Analytics& analytics, engine::Analytics::SteadyClock::time_point now =
                                                   engine::Analytics::SteadyClock::now()) {
        // The time is a parameter so that a test can move past the retry pause without sleeping.
        analytics.Pump(now);
        analytics.WaitForSend();
    }
};

TEST_F(AnalyticsTest, EventsReachTheCollectorInOrderAndLeaveTheOutbox) {
    LoopbackServices services;
    engine::Analytics analytics(SettingsFor(services.Address()), queue_);
    analytics.LogEvent("level_start", {{"level", 3}});
    // User properties go through the same outbox as events, so they count towards its size and
    // keep their place in the order.
    analytics.SetUserProperty("screen_view", "linux");
    EXPECT_EQ(analytics.OutboxSize(), 2u);
    SendNow(analytics);
    EXPECT_EQ(analytics.BatchesSent(), 1);
    EXPECT_EQ(analytics.OutboxSize(), 0u);
    // The stored copy must be emptied too, or the next run would send the same events again.
    EXPECT_EQ(engine::Store::GetString(engine::Analytics::kOutboxKey), "[]");
    std::vector<nlohmann::json> received = Lines(services.AnalyticsFile());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["event"], "level_start");
    EXPECT_EQ(received[0]["parameters"]["level"], 3);
    EXPECT_EQ(received[1]["user_property"], "screen_view");
    EXPECT_EQ(received[1]["value"], "linux");
}

TEST_F(AnalyticsTest, AFailedSendKeepsTheEventsForALaterRunAndRetriesAfterAPause) {
    int port = testing_support::ClosedLoopbackPort();
    {
        // The inner block ends this object's life before the next one is made, so the event can
        // reach the later run only through the store.
        engine::Analytics analytics(SettingsFor("http://127.0.0.1:" + std::to_string(port)),
                                    queue_);
        analytics.LogEvent("level_win", {{"level", 1}});
        SendNow(analytics);
        EXPECT_EQ(analytics.SendFailures(), 1);
        EXPECT_EQ(analytics.OutboxSize(), 1u);
        // The retry waits: pumping at once starts nothing.
        SendNow(analytics);
        EXPECT_EQ(analytics.SendFailures(), 1);
        // Two seconds ahead is past the retry pause, so this pump does start a second attempt.
        SendNow(analytics, engine::Analytics::SteadyClock::now() + std::chrono::seconds(2));
        EXPECT_EQ(analytics.SendFailures(), 2);
        EXPECT_EQ(Log().size(), 1u) << "retries stay quiet";
    }
    // The next run sends what the last one could not.
    LoopbackServices services;
    engine::Analytics later(SettingsFor(services.Address()), queue_);
    // The event is counted before anything new is logged: the constructor has already read the
    // stored outbox.
    EXPECT_EQ(later.OutboxSize(), 1u);
    later.LogEvent("level_start", {{"level", 2}});
    SendNow(later);
    std::vector<nlohmann::json> received = Lines(services.AnalyticsFile());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["event"], "level_win");
    // The first event was numbered by the earlier object and the second by this one, so a counter
    // that restarted with each run would break the order.
    EXPECT_LT(received[0]["seq"], received[1]["seq"]) << "sequence numbers go on across runs";
}

TEST_F(AnalyticsTest, TheOutboxKeepsTheNewestEventsUpToItsCapAndSendsInBatches) {
    engine::Analytics analytics(SettingsFor(""), queue_);
    // Logs i = 0 up to kMaxOutbox + 19, twenty more than fit. The entries 0 to 19 fall out at the
    // front, which makes 20 the oldest one left.
    for (std::size_t i = 0; i < engine::Analytics::kMaxOutbox + 20; ++i)
        analytics.LogEvent("e", {{"i", i}});
    EXPECT_EQ(analytics.OutboxSize(), engine::Analytics::kMaxOutbox);
    SendNow(analytics);  // no collector: nothing is sent, nothing lost
    EXPECT_EQ(analytics.OutboxSize(), engine::Analytics::kMaxOutbox);

    LoopbackServices services;
    // A second object with a working address takes over the full outbox from the store, although
    // the first one is still alive.
    engine::Analytics sender(SettingsFor(services.Address()), queue_);
    SendNow(sender);
    // One pump sends one batch, so the outbox shrinks by kBatchSize and the rest waits for later
    // pumps.
    EXPECT_EQ(sender.OutboxSize(), engine::Analytics::kMaxOutbox - engine::Analytics::kBatchSize);
    std::vector<nlohmann::json> received = Lines(services.AnalyticsFile());
    ASSERT_EQ(received.size(), engine::Analytics::kBatchSize);
    EXPECT_EQ(received.front()["parameters"]["i"], 20) << "the oldest twenty were dropped";
}

TEST_F(AnalyticsTest, TheCollectorRefusesWhatIsNotABatchAndKeepsNothingOfIt) {
    LoopbackServices services;
    engine::ServiceAddress address;
    ASSERT_TRUE(engine::ParseServiceAddress(services.Address(), address));
    // Three ways to be wrong: text that is not JSON, JSON that is a list and not an object, and an
    // object whose "events" is not a list.
    for (const char* body : {"not json", "[1, 2]", R"({"events": 3})"}) {
        SCOPED_TRACE(body);
        engine::HttpReply reply = engine::HttpPostJson(address, "/analytics", body, {0.5, 4096});
        EXPECT_FALSE(reply.ok);
        // A status of 400 shows that the collector answered and refused; `ok` is false for such a
        // reply as well.
        EXPECT_EQ(reply.status, 400);
    }
    EXPECT_EQ(services.Server().EventsReceived(), 0);
    EXPECT_FALSE(std::filesystem::exists(services.AnalyticsFile()));
}

TEST_F(AnalyticsTest, AnOutboxThatNoLongerReadsIsDropped) {
    // The text must be in the store before the object is made, because the outbox is read on
    // construction.
    engine::Store::SetString(engine::Analytics::kOutboxKey, "{not a list");
    engine::Analytics analytics(SettingsFor(""), queue_);
    EXPECT_EQ(analytics.OutboxSize(), 0u);
    // Logging still works after the drop, so one unreadable value does not block later events.
    analytics.LogEvent("e");
    EXPECT_EQ(analytics.OutboxSize(), 1u);
}

}  // namespace
}  // namespace services_test
