// The server's one file that includes httplib.h.
#include "tools/services-server/services_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/house_ads.hpp"

namespace railstrike {
namespace {

// 1,048,576 bytes; httplib refuses a larger request body before the handler sees it.
constexpr std::size_t kMaxBatchBytes = 1u << 20;

// Sets ok to false when the file cannot be opened. An empty file is a success with an empty
// string.
std::string ReadWhole(const std::filesystem::path& file, bool& ok) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    ok = static_cast<bool>(stream);
    return text.str();
}

// Every creative of the folder as {"creatives": [...]}; files that are not
// JSON objects are left out. Checking each creative is the game's part.
std::string CreativesOf(const std::filesystem::path& folder) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& file : engine::CreativeFilesIn(folder)) {
        bool ok = false;
        // With exceptions off, bad JSON yields a discarded value, which is_object() rejects, so
        // one broken file does not spoil the list.
        nlohmann::json creative = nlohmann::json::parse(ReadWhole(file, ok), nullptr, false);
        if (ok && creative.is_object()) list.push_back(std::move(creative));
    }
    return nlohmann::json{{"creatives", list}}.dump();
}

}  // namespace

// Matches the exact lower-case word. On false, out keeps the value it had.
bool ParseServerFault(const std::string& text, ServerFault& out) {
    if (text == "none")
        out = ServerFault::None;
    else if (text == "slow")
        out = ServerFault::Slow;
    else if (text == "error")
        out = ServerFault::ServerError;
    else if (text == "redirect-loop")
        out = ServerFault::RedirectLoop;
    else
        return false;
    return true;
}

// Handlers run on httplib's worker threads, so several can use this state at once: log_mutex
// guards the log and file_mutex the analytics file. A handler may call Say while it holds
// file_mutex; Say takes just log_mutex, so the two locks are not taken in opposite orders.
struct ServicesServer::Impl {
    ServerSetup setup;
    // Held by reference: the caller's stream must outlive the server.
    std::ostream& log;
    std::mutex log_mutex;
    std::mutex file_mutex;
    httplib::Server server;
    std::thread thread;

    Impl(ServerSetup s, std::ostream& l) : setup(std::move(s)), log(l) {}

    void Say(const std::string& line) {
        std::lock_guard lock(log_mutex);
        log << "railstrike-services: " << line << std::endl;
    }

    // True when the fault answered the request instead.
    bool Misbehave(const httplib::Request& request, httplib::Response& response) {
        switch (setup.fault) {
            case ServerFault::None:
                return false;
            case ServerFault::Slow:
                // Delays the request's own thread, then returns false so that the handler still
                // gives its normal answer.
                std::this_thread::sleep_for(std::chrono::duration<double>(setup.slow_seconds));
                return false;
            case ServerFault::ServerError:
                response.status = 500;
                response.set_content("{\"error\": \"on purpose\"}", "application/json");
                Say(request.path + ": 500 (fault)");
                return true;
            case ServerFault::RedirectLoop:
                // The target is the path just requested, so a client that follows redirects comes
                // back here until it reaches its own limit.
                response.set_redirect(request.path);
                Say(request.path + ": 302 to itself (fault)");
                return true;
        }
        return false;
    }
};

ServicesServer::ServicesServer(ServerSetup setup, std::ostream& log)
    : impl_(std::make_unique<Impl>(std::move(setup), log)) {
    // The handlers keep this reference and, for the counters, this. Both stay valid because the
    // destructor stops the server before impl_ goes.
    Impl& impl = *impl_;
    impl.server.set_payload_max_length(kMaxBatchBytes);
    impl.server.Get("/config",
                    [this, &impl](const httplib::Request& request, httplib::Response& response) {
                        // Comes first, so a request answered by a fault is not counted in
                        // configs_served_.
                        if (impl.Misbehave(request, response)) return;
                        bool ok = false;
                        std::string body = ReadWhole(impl.setup.config_file, ok);
                        if (!ok) {
                            response.status = 500;
                            impl.Say("/config: cannot read " + impl.setup.config_file.string());
                            return;
                        }
                        // Served as it is on disk: checking it is the game's part.
                        response.set_content(body, "application/json");
                        ++configs_served_;
                        impl.Say("/config: served " + std::to_string(body.size()) + " bytes");
                    });
    impl.server.Get("/ads", [&impl](const httplib::Request& request, httplib::Response& response) {
        if (impl.Misbehave(request, response)) return;
        std::string body = CreativesOf(impl.setup.ads_folder);
        response.set_content(body, "application/json");
        impl.Say("/ads: served " + std::to_string(body.size()) + " bytes");
    });
    impl.server.Post(
        "/analytics", [this, &impl](const httplib::Request& request, httplib::Response& response) {
            // This route does not call Misbehave, so faults leave analytics alone. A body that is
            // not JSON gives a discarded value and ends in the 400 below.
            nlohmann::json batch = nlohmann::json::parse(request.body, nullptr, false);
            // The order matters: indexing a missing key would insert a null, and indexing a
            // non-object could throw.
            if (!batch.is_object() || !batch.contains("events") || !batch["events"].is_array()) {
                response.status = 400;
                response.set_content("{\"error\": \"expected {\\\"events\\\": [...]}\"}",
                                     "application/json");
                impl.Say("/analytics: refused a batch that is not {\"events\": [...]}");
                return;
            }
            {
                // Held for the whole batch, so that events of two simultaneous batches do not mix.
                // The file is closed before the lock is released, and before the reply is sent.
                std::lock_guard lock(impl.file_mutex);
                std::ofstream out(impl.setup.analytics_file, std::ios::app);
                // dump() without indentation escapes line breaks, so three events make exactly
                // three lines. An empty array adds none and still succeeds.
                for (const nlohmann::json& event : batch["events"])
                    out << event.dump() << '\n';
                // A failed open also ends up here, because the stream stays in its failed state
                // through the writes.
                if (!out) {
                    response.status = 500;
                    impl.Say("/analytics: cannot write " + impl.setup.analytics_file.string());
                    return;
                }
            }
            events_received_ += static_cast<int>(batch["events"].size());
            response.set_content("{\"ok\": true}", "application/json");
            impl.Say("/analytics: received " + std::to_string(batch["events"].size()) + " events");
        });
}

// Destroying a std::thread that is still joinable ends the program, so the thread is joined before
// Impl goes.
ServicesServer::~ServicesServer() {
    Stop();
}

// Returns the port in use or -1: 8765 gives 8765 or -1, while 0 gives whichever port the system
// chose. Call it before Start or Run.
int ServicesServer::Bind(const std::string& host, int port) {
    if (port == 0) return impl_->server.bind_to_any_port(host);
    return impl_->server.bind_to_port(host, port) ? port : -1;
}

// Serves on a thread of its own and returns once the loop is running. It needs a Bind that
// succeeded.
void ServicesServer::Start() {
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // A stop() before the loop runs would be lost and the join would never end.
    while (!impl_->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Serves on the calling thread and blocks until the server is stopped; Stop then has no thread to
// join.
void ServicesServer::Run() {
    impl_->server.listen_after_bind();
}

// May be called again, as the destructor does after an explicit Stop: once joined, the thread is
// no longer joinable.
void ServicesServer::Stop() {
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace railstrike
