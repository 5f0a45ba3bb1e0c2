/*
 * Runs a services server inside the test process, so that client code can be tried over real HTTP.
 * The constructor writes the files, binds, then starts the serving thread, and requests may be
 * sent as soon as it returns. The destructor stops the server before it removes the folder the
 * handlers read from.
 */
#pragma once
// The local services server on an ephemeral loopback port, in this process,
// with its files in a scratch folder of its own.

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "scratch_files.hpp"
#include "tools/services-server/services_server.hpp"

namespace testing_support {

class LoopbackServices {
  public:
    // slow_seconds matters only with ServerFault::Slow, where /config and /ads wait that long
    // before answering.
    explicit LoopbackServices(railstrike::ServerFault fault = railstrike::ServerFault::None,
                              double slow_seconds = 0.0)
        : folder_(MakeScratchFolder("railstrike-services-")) {
        WriteFile(folder_, "config.json", R"({"welcome_text": "from the server", "bonus": 7})");
        WriteFile(
            folder_, "ads/a.json",
            R"({"kind": "interstitial", "title": "Served", "body": "by the test", "color": "#336699"})");
        railstrike::ServerSetup setup{folder_ / "config.json", folder_ / "ads",
                                      folder_ / "analytics.jsonl", fault, slow_seconds};
        server_ = std::make_unique<railstrike::ServicesServer>(setup, log_);
        // Port 0 asks the system for a free port; Bind returns the one it got, or -1.
        port_ = server_->Bind("127.0.0.1", 0);
        server_->Start();
    }
    ~LoopbackServices() {
        server_.reset();
        std::error_code error;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove_all(folder_, error);
    }

    // The file is read again for each request, so the next GET of /config serves the new text
    // without a restart.
    void SetConfig(const std::string& text) { WriteFile(folder_, "config.json", text); }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }
    railstrike::ServicesServer& Server() { return *server_; }
    std::filesystem::path AnalyticsFile() const { return folder_ / "analytics.jsonl"; }
    std::string Printed() const { return log_.str(); }

  private:
    std::filesystem::path folder_;
    std::ostringstream log_;
    std::unique_ptr<railstrike::ServicesServer> server_;
    int port_ = -1;
};

// A loopback port that nothing listens on (bound, then closed).
inline int ClosedLoopbackPort() {
    LoopbackServices services;
    return services.Port();
}

}  // namespace testing_support
