#pragma once
// The local services server: serves the remote configuration from a JSON file
// (GET /config), house-ad creatives from a folder (GET /ads), and takes
// analytics batches (POST /analytics) into a JSON-lines file, one event a line.
// It prints one line for everything it serves. For trying the game against a
// failing server it can also misbehave on /config and /ads on purpose.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace railstrike {

enum class ServerFault {
    None,
    Slow,          // answers after `slow_seconds`
    ServerError,   // HTTP 500
    RedirectLoop,  // 302 to itself
};

struct ServerSetup {
    std::filesystem::path config_file;
    std::filesystem::path ads_folder;      // *.json creatives; may be missing
    std::filesystem::path analytics_file;  // appended to
    ServerFault fault = ServerFault::None;
    double slow_seconds = 10.0;
};

// "none", "slow", "error", "redirect-loop".
bool ParseServerFault(const std::string& text, ServerFault& out);

class ServicesServer {
  public:
    ServicesServer(ServerSetup setup, std::ostream& log);
    ~ServicesServer();  // stops and joins
    ServicesServer(const ServicesServer&) = delete;
    ServicesServer& operator=(const ServicesServer&) = delete;

    // Binds `host`:`port` (0: a free port). The bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves on a thread of its own until Stop() (tests), or on this thread (main).
    void Start();
    void Run();
    void Stop();

    int ConfigsServed() const { return configs_served_; }
    int EventsReceived() const { return events_received_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<int> configs_served_{0};
    std::atomic<int> events_received_{0};
};

}  // namespace railstrike
