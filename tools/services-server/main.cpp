// railstrike-services: the local services server for development and tests.
//   railstrike-services [--host 127.0.0.1] [--port 8765] [--config FILE]
//                       [--ads DIR] [--analytics FILE] [--fault none|slow|error|redirect-loop]

#include <CLI/CLI.hpp>

#include <iostream>

#include "tools/services-server/services_server.hpp"

int main(int argc, char** argv) {
    CLI::App app{"railstrike-services: remote configuration, house ads and analytics on loopback",
                 "railstrike-services"};
    std::string host = "127.0.0.1";
    int port = 8765;
    // The default paths are relative, so they depend on the folder the program is started from.
    std::string config = "tools/services-server/data/config.json";
    std::string ads = "tools/services-server/data/ads";
    std::string analytics = "build/services/analytics.jsonl";
    std::string fault = "none";
    app.add_option("--host", host, "Address to listen on")->capture_default_str();
    app.add_option("--port", port, "Port (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--config", config, "Remote configuration served at /config")
        ->capture_default_str();
    app.add_option("--ads", ads, "Folder of creatives served at /ads")->capture_default_str();
    app.add_option("--analytics", analytics, "JSON-lines file the analytics batches go to")
        ->capture_default_str();
    app.add_option("--fault", fault, "Misbehave on purpose: none, slow, error, redirect-loop")
        ->capture_default_str();
    // The macro returns from main on a bad option or on --help, so nothing below runs then.
    CLI11_PARSE(app, argc, argv);
    // The fault and the delay keep the defaults of ServerSetup here; the fault is filled in by the
    // next statement.
    railstrike::ServerSetup setup{config, ads, analytics};
    // The option parser accepts any word for --fault, so unknown ones are refused here, with exit
    // code 2 against 1 for a failed bind.
    if (!railstrike::ParseServerFault(fault, setup.fault)) {
        std::cerr << "railstrike-services: unknown --fault \"" << fault << "\"\n";
        return 2;
    }
    std::filesystem::path folder = std::filesystem::path(analytics).parent_path();
    // Appending creates the file but not its folder. A bare name such as "a.jsonl" has an empty
    // parent, which is no folder to create.
    if (!folder.empty()) std::filesystem::create_directories(folder);
    railstrike::ServicesServer server(setup, std::cout);
    int bound = server.Bind(host, port);
    if (bound < 0) {
        std::cerr << "railstrike-services: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    // Prints the bound port, which differs from the requested one when that is 0. endl flushes the
    // line before Run blocks.
    std::cout << "railstrike-services: listening on http://" << host << ":" << bound << std::endl;
    server.Run();
    return 0;
}
