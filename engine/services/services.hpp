#pragma once
// The process-wide services the game's wrappers reach: settings, application
// facts, the ad network, remote configuration and analytics. A run makes one
// ServiceHost and makes it current with Services::Use; without one, the
// wrappers do nothing (a scene played straight from a file in a test).
//
// Lifetime: the host's workers post into the world's main-thread queue, so the
// host must be destroyed before its world (its destructor joins the workers).

#include <filesystem>
#include <memory>

#include "engine/core/world.hpp"
#include "engine/services/ad_network.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/app_facts.hpp"
#include "engine/services/remote_config.hpp"
#include "engine/services/service_settings.hpp"

namespace engine {

class ServiceHost {
  public:
    // Real backends: the machine's facts, house ads from `content_folder` and
    // the server, HTTP remote configuration and analytics. Pumped by `world`.
    ServiceHost(const ServiceSettings& settings, const std::filesystem::path& content_folder,
                World& world);
    // Chosen backends (tests): any of them may be replaced after construction.
    ServiceHost(const ServiceSettings& settings, std::unique_ptr<AppFacts> facts,
                std::unique_ptr<AdNetwork> ads, World& world);
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    const ServiceSettings& Settings() const { return settings_; }
    AppFacts& Facts() { return *facts_; }
    AdNetwork& Ads() { return *ads_; }
    RemoteConfig& Config() { return *config_; }
    Analytics& Events() { return *analytics_; }
    // Waits for the fetches in flight to post their ends, so that they end
    // between two frames whatever the network's speed (deterministic runs).
    void Settle();
    // The social and install-tracking reports' state: set once they connected.
    bool social_initialised = false;
    bool install_tracker_connected = false;

  private:
    class Pump;
    void Attach(World& world);

    ServiceSettings settings_;
    World& world_;
    std::unique_ptr<AppFacts> facts_;
    std::unique_ptr<AdNetwork> ads_;
    std::unique_ptr<RemoteConfig> config_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Pump> pump_;
};

class Services {
  public:
    // Not owned; Use(nullptr) before the host goes.
    static void Use(ServiceHost* host);
    static ServiceHost* Current();
};

}  // namespace engine
