#pragma once
// Analytics: events and user properties go into an outbox kept in the progress
// store (key "analytics.outbox", a JSON array) and are sent in batches by HTTP
// POST to <services address>/analytics on a worker thread. A batch leaves the
// outbox only when the collector answered 2xx; a failed send is retried with a
// growing pause. The outbox holds at most kMaxOutbox events: beyond that the
// oldest are dropped, so an unreachable collector cannot grow the store forever.
// Nothing here blocks a frame: Pump() only starts or collects a send.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/platform/main_thread_queue.hpp"
#include "engine/services/service_settings.hpp"

namespace engine {

class Analytics {
  public:
    static constexpr const char* kOutboxKey = "analytics.outbox";
    static constexpr std::size_t kMaxOutbox = 500;
    static constexpr std::size_t kBatchSize = 50;
    using SteadyClock = std::chrono::steady_clock;

    Analytics(const ServiceSettings& settings, MainThreadQueue& queue);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Main thread. `name` and the parameters must never carry a key of the build.
    void LogEvent(const std::string& name, nlohmann::json parameters = nlohmann::json::object());
    void SetUserProperty(const std::string& name, const std::string& value);

    // Main thread, once a frame: starts a send when one is due.
    void Pump(SteadyClock::time_point now = SteadyClock::now());
    // Blocks until the send in flight (if any) has ended and its result is
    // applied: for the end of a run and for tests. `queue` is drained meanwhile.
    void WaitForSend();

    std::size_t OutboxSize() const { return outbox_.size(); }
    int BatchesSent() const { return batches_sent_; }
    int SendFailures() const { return send_failures_; }

  private:
    void Append(nlohmann::json event);
    void Save();
    void Sent(uint64_t last_sequence, bool ok);

    ServiceSettings settings_;
    MainThreadQueue& queue_;
    bool has_address_ = false;
    ServiceAddress address_;
    nlohmann::json outbox_ = nlohmann::json::array();
    uint64_t next_sequence_ = 1;
    bool in_flight_ = false;
    std::thread worker_;
    SteadyClock::time_point next_attempt_{};
    std::chrono::milliseconds backoff_{1000};
    std::shared_ptr<Analytics*> self_ = std::make_shared<Analytics*>(this);
    int batches_sent_ = 0;
    int send_failures_ = 0;
};

}  // namespace engine
