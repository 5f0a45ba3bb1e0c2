/*
 * Queues analytics events in a JSON array, mirrors it to the store on each change and sends it
 * from the front in batches. Pump copies a batch to a worker thread, which posts the outcome back
 * through the main-thread queue to Sent. The outbox is touched only on the main thread, so it
 * needs no lock; in_flight_ keeps sends from overlapping.
 */
#include "engine/services/analytics.hpp"

#include <algorithm>

#include "engine/platform/log.hpp"
#include "engine/services/http_client.hpp"
#include "engine/storage/store.hpp"

namespace engine {
namespace {

constexpr std::chrono::milliseconds kMaxBackoff{60000};

}  // namespace

Analytics::Analytics(const ServiceSettings& settings, MainThreadQueue& queue)
    : settings_(settings), queue_(queue) {
    has_address_ = ParseServiceAddress(settings_.services_address, address_);
    nlohmann::json stored = nlohmann::json::parse(Store::GetString(kOutboxKey), nullptr, false);
    // An outbox that no longer reads is dropped: analytics must never stop the game.
    if (stored.is_array()) outbox_ = std::move(stored);
    // Numbering resumes after the highest stored sequence: with 7, 8 and 9 left over, the next
    // event gets 10. Sent relies on numbers growing along the outbox.
    for (const nlohmann::json& event : outbox_)
        if (event.is_object() && event.value("seq", uint64_t{0}) >= next_sequence_)
            next_sequence_ = event.value("seq", uint64_t{0}) + 1;
}

Analytics::~Analytics() {
    // The worker reaches queue_ through this object, so it must end first. A result still queued
    // afterwards finds self_ gone and does nothing.
    if (worker_.joinable()) worker_.join();
    *self_ = nullptr;
}

void Analytics::LogEvent(const std::string& name, nlohmann::json parameters) {
    Append({{"event", name}, {"parameters", std::move(parameters)}});
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
    Append({{"user_property", name}, {"value", value}});
}

void Analytics::Append(nlohmann::json event) {
    event["seq"] = next_sequence_++;
    event["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    outbox_.push_back(std::move(event));
    if (outbox_.size() > kMaxOutbox)
        outbox_.erase(outbox_.begin(),
                      outbox_.begin() + static_cast<long>(outbox_.size() - kMaxOutbox));
    Save();
}

void Analytics::Save() {
    Store::SetString(kOutboxKey, outbox_.dump());
}

void Analytics::Pump(SteadyClock::time_point now) {
    // Checked in this order so that a frame with nothing to send allocates nothing.
    if (!has_address_ || in_flight_ || outbox_.empty() || now < next_attempt_) return;
    const ServiceAddress& address = address_;
    std::size_t count = std::min(outbox_.size(), kBatchSize);
    nlohmann::json batch = {
        {"events", nlohmann::json(outbox_.begin(), outbox_.begin() + static_cast<long>(count))}};
    uint64_t last_sequence = outbox_[count - 1].value("seq", uint64_t{0});
    in_flight_ = true;
    // The previous worker has already posted its result, so this wait is short; assigning over a
    // joinable std::thread would end the program.
    if (worker_.joinable()) worker_.join();
    HttpLimits limits{settings_.fetch_timeout_seconds, 64u << 10};
    std::weak_ptr<Analytics*> self = self_;
    worker_ = std::thread([this, address, limits, self, last_sequence, body = batch.dump()] {
        bool ok = HttpPostJson(address, "/analytics", body, limits).ok;
        queue_.Post([self, last_sequence, ok] {
            if (auto alive = self.lock(); alive && *alive) (*alive)->Sent(last_sequence, ok);
        });
    });
}

void Analytics::Sent(uint64_t last_sequence, bool ok) {
    in_flight_ = false;
    if (!ok) {
        // One line for the first failure of a run; the retries stay quiet.
        if (send_failures_++ == 0)
            Log::Warning("analytics: the collector did not take a batch; it will be sent later");
        // The pause is used before it doubles: 1, 2, 4, 8, 16, 32, then 60 seconds, until a
        // success sets it back to 1.
        next_attempt_ = SteadyClock::now() + backoff_;
        backoff_ = std::min(backoff_ * 2, kMaxBackoff);
        return;
    }
    backoff_ = std::chrono::milliseconds{1000};
    ++batches_sent_;
    // By sequence, not by position: events dropped by the cap while the batch
    // was in flight must not make later events vanish.
    auto first_kept =
        std::find_if(outbox_.begin(), outbox_.end(), [&](const nlohmann::json& event) {
            return event.value("seq", uint64_t{0}) > last_sequence;
        });
    // If events 1 to 50 were sent and the cap dropped 1 to 20 meanwhile, this removes 21 to 50 and
    // keeps 51.
    outbox_.erase(outbox_.begin(), first_kept);
    Save();
}

void Analytics::WaitForSend() {
    // The join comes first so that the result is already posted when Drain runs it.
    if (worker_.joinable()) worker_.join();
    queue_.Drain();
}

}  // namespace engine
