#pragma once
// Remote configuration over HTTP: default values, one fetch-and-activate task at
// a time on a worker thread, and the activated values kept in the progress store
// (key "remote.values", a JSON object of texts) so that they last across runs.
//
// The document the server sends (GET /config) is a JSON object whose values are
// strings, integers or booleans; each value is kept as its text ("12", "true").
// A document with any other kind of value is refused whole: a half-applied
// configuration would be worse than the defaults.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/main_thread_queue.hpp"
#include "engine/services/app_facts.hpp"
#include "engine/services/http_client.hpp"
#include "engine/services/service_settings.hpp"

namespace engine {

class RemoteConfig {
  public:
    static constexpr const char* kStoreKey = "remote.values";
    static constexpr std::size_t kMaxBytes = 1u << 20;

    // `queue` receives the end of every fetch; it must outlive this object's
    // workers, which the destructor joins.
    RemoteConfig(const ServiceSettings& settings, const AppFacts& facts, MainThreadQueue& queue);
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // Values for keys the activated configuration does not hold. Texts, as the
    // remote values are.
    void SetDefaults(std::map<std::string, std::string> defaults);
    // The activated value for `key`, else its default, else "".
    std::string Text(const std::string& key) const;

    // Fetches and activates the configuration; `done(activated)` runs on the main
    // thread through the queue once the task ends, whatever its outcome, and
    // never inside this call. A failure writes one error line and leaves the
    // values as they were; no address configured is no failure and writes nothing.
    // While a fetch runs, a second call only adds its `done` to the same task.
    void FetchAndActivate(std::function<void(bool activated)> done);
    // After SetErrorsOnly(true) only errors are written (not the line of a success).
    void SetErrorsOnly(bool errors_only) { errors_only_ = errors_only; }
    int FetchesStarted() const { return fetches_started_; }
    // Blocks until the fetch in flight (if any) has posted its end, at most the
    // fetch timeout: for runs on the deterministic clock, whose frames must not
    // depend on how fast the network is.
    void WaitForFetch();

  private:
    struct Outcome {
        bool activated = false;
        std::map<std::string, std::string> values;
        std::string error;
    };
    static Outcome Fetch(const ServiceAddress& address, const HttpLimits& limits,
                         const std::atomic<bool>* cancel);
    void Finish(const Outcome& outcome);
    void LoadStored();

    ServiceSettings settings_;
    const AppFacts& facts_;
    MainThreadQueue& queue_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> values_;  // activated
    std::vector<std::function<void(bool)>> waiting_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    // Lets a closure posted by a worker tell that this object is gone.
    std::shared_ptr<RemoteConfig*> self_ = std::make_shared<RemoteConfig*>(this);
    bool errors_only_ = false;
    int fetches_started_ = 0;
};

// Texts of a configuration document, or an error naming the offending key.
bool ParseConfigDocument(const std::string& body, std::map<std::string, std::string>& values,
                         std::string& error);

}  // namespace engine
