#pragma once
// The services' settings of the build: keys and the services address, read from
// one JSON file at start-up and checked for their formats. The keys are secrets
// of the build: nothing here or in its users writes them to the log or a report.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/data/problem.hpp"

namespace engine {

struct ServiceSettings {
    std::string ad_app_key;            // 8 lower-case hexadecimal characters
    std::string install_tracking_key;  // 32 upper-case letters and digits
    std::string attribution_app_id;    // 10 decimal digits
    std::string attribution_dev_key;   // 22 letters and digits
    // "http://host:port" of the services server; empty: no server, house ads
    // come from the content folder only and nothing is fetched or sent.
    std::string services_address;
    double fetch_timeout_seconds = 5.0;             // remote configuration and ad fetches, > 0
    double interstitial_close_delay_seconds = 3.0;  // real seconds until the close button shows
    double rewarded_video_seconds = 5.0;            // real seconds the rewarded panel counts down
};

// The settings object at JSON `pointer` ("" for the whole file) of `path`, or
// nullopt with every problem located in the file (file:line:column: pointer:
// message). Every field is optional: a missing key leaves its service off (no
// ad key: the ad network is not initialised), a missing object leaves all off;
// a key that is present must have its format.
std::optional<ServiceSettings> ReadServiceSettings(const std::filesystem::path& path,
                                                   const std::string& shown_name,
                                                   const std::string& pointer, Problems& problems);

// The address split for an HTTP client; false when it is not http://host[:port].
struct ServiceAddress {
    std::string host;
    int port = 80;
    bool loopback = false;  // 127.x.x.x, ::1 or localhost: reachable without a network
};
bool ParseServiceAddress(const std::string& address, ServiceAddress& out);

}  // namespace engine
