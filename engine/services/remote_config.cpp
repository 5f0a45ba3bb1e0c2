#include "engine/services/remote_config.hpp"

#include <nlohmann/json.hpp>

#include "engine/platform/log.hpp"
#include "engine/storage/store.hpp"

namespace engine {
namespace {

// A key of the server's as the error line shows it: quoted and escaped as JSON,
// in ASCII, and cut short, so that no reply can break the log's one line per
// failure or fill it.
std::string ShownKey(const std::string& key) {
    constexpr std::size_t kShown = 40;
    std::string shown = nlohmann::json(key.substr(0, kShown))
                            .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    if (key.size() > kShown) shown.insert(shown.size() - 1, "...");
    return shown;
}

}  // namespace

bool ParseConfigDocument(const std::string& body, std::map<std::string, std::string>& values,
                         std::string& error) {
    nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded()) {
        error = "the reply is not JSON";
        return false;
    }
    if (!document.is_object()) {
        error = "the reply is not a JSON object";
        return false;
    }
    std::map<std::string, std::string> parsed;
    for (auto& [key, value] : document.items()) {
        if (value.is_string()) {
            parsed[key] = value.get<std::string>();
        } else if (value.is_number_integer()) {
            parsed[key] = value.dump();
        } else if (value.is_boolean()) {
            parsed[key] = value.get<bool>() ? "true" : "false";
        } else {
            const std::string type = value.type_name();
            error = ShownKey(key) + (value.is_array() || value.is_object() ? " is an " : " is a ") +
                    type + ", expected a string, an integer or a boolean";
            return false;
        }
    }
    values = std::move(parsed);
    return true;
}

RemoteConfig::RemoteConfig(const ServiceSettings& settings, const AppFacts& facts,
                           MainThreadQueue& queue)
    : settings_(settings), facts_(facts), queue_(queue) {
    LoadStored();
}

RemoteConfig::~RemoteConfig() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    *self_ = nullptr;
}

void RemoteConfig::LoadStored() {
    std::string stored = Store::GetString(kStoreKey);
    std::string error;
    // A stored document that no longer reads (an older format, a broken file)
    // is as if nothing had been activated.
    if (!stored.empty() && !ParseConfigDocument(stored, values_, error)) values_.clear();
}

void RemoteConfig::SetDefaults(std::map<std::string, std::string> defaults) {
    defaults_ = std::move(defaults);
}

std::string RemoteConfig::Text(const std::string& key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return "";
}

RemoteConfig::Outcome RemoteConfig::Fetch(const ServiceAddress& address, const HttpLimits& limits,
                                          const std::atomic<bool>* cancel) {
    Outcome outcome;
    HttpReply reply = HttpGet(address, "/config", limits, cancel);
    if (!reply.ok) {
        outcome.error = reply.error;
        return outcome;
    }
    outcome.activated = ParseConfigDocument(reply.body, outcome.values, outcome.error);
    return outcome;
}

void RemoteConfig::FetchAndActivate(std::function<void(bool)> done) {
    waiting_.push_back(std::move(done));
    if (waiting_.size() > 1) return;         // joins the task in flight
    if (worker_.joinable()) worker_.join();  // the last one has ended: its result was posted
    ServiceAddress address;
    std::weak_ptr<RemoteConfig*> self = self_;
    auto post = [this, self](Outcome outcome) {
        queue_.Post([self, outcome = std::move(outcome)] {
            if (auto alive = self.lock(); alive && *alive) (*alive)->Finish(outcome);
        });
    };
    // Without an address or a network there is nothing to ask: the task ends at
    // once, and the game goes on without waiting.
    if (settings_.services_address.empty() ||
        !ParseServiceAddress(settings_.services_address, address)) {
        post(Outcome{false, {}, ""});
        return;
    }
    if (!address.loopback && facts_.Network() == Reachability::None) {
        post(Outcome{false, {}, "no network"});
        return;
    }
    ++fetches_started_;
    HttpLimits limits{settings_.fetch_timeout_seconds, kMaxBytes};
    worker_ =
        std::thread([address, limits, post, this] { post(Fetch(address, limits, &cancel_)); });
}

void RemoteConfig::WaitForFetch() {
    if (worker_.joinable()) worker_.join();
}

void RemoteConfig::Finish(const Outcome& outcome) {
    if (outcome.activated) {
        values_ = outcome.values;
        Store::SetString(kStoreKey, nlohmann::json(values_).dump());
        if (!errors_only_)
            Log::Info("remote configuration: " + std::to_string(values_.size()) +
                      " values activated");
    } else if (!outcome.error.empty()) {
        // The one line a failed fetch writes; an error, so "errors only" keeps it.
        Log::Error("remote configuration not fetched: " + outcome.error +
                   "; the values stay as they were");
    }
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(waiting_);
    for (auto& done : waiting)
        done(outcome.activated);
}

}  // namespace engine
