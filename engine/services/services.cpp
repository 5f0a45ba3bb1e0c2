/*
 * Wires the service backends to one world: constructing a host registers a pump that drives
 * analytics each frame, but Services::Current returns that host only after a separate
 * Services::Use call.
 */
#include "engine/services/services.hpp"

#include "engine/services/house_ads.hpp"

namespace engine {
namespace {

ServiceHost* current_host = nullptr;

}  // namespace

// Sends what analytics has due, once a frame before the components run.
class ServiceHost::Pump final : public EngineSystem {
  public:
    explicit Pump(ServiceHost& host) : host_(host) {}
    void BeforeFrame() override { host_.Events().Pump(); }

  private:
    ServiceHost& host_;
};

ServiceHost::ServiceHost(const ServiceSettings& settings,
                         const std::filesystem::path& content_folder, World& world)
    : ServiceHost(settings, std::make_unique<SystemAppFacts>(),
                  std::make_unique<HouseAdNetwork>(settings, content_folder, world.MainThread()),
                  world) {}

ServiceHost::ServiceHost(const ServiceSettings& settings, std::unique_ptr<AppFacts> facts,
                         std::unique_ptr<AdNetwork> ads, World& world)
    : settings_(settings), world_(world), facts_(std::move(facts)), ads_(std::move(ads)) {
    // Dereferences facts_, so the facts passed in must not be null.
    config_ = std::make_unique<RemoteConfig>(settings_, *facts_, world.MainThread());
    analytics_ = std::make_unique<Analytics>(settings_, world.MainThread());
    pump_ = std::make_unique<Pump>(*this);
    world.AddSystem(pump_.get());
}

ServiceHost::~ServiceHost() {
    // Another host made current in the meantime stays current.
    if (current_host == this) current_host = nullptr;
    // The destructor body runs before members are destroyed, so the world is told to drop its raw
    // pointer while pump_ still exists.
    world_.RemoveSystem(pump_.get());
}

// Covers configuration first, then ads; analytics is not waited for.
void ServiceHost::Settle() {
    config_->WaitForFetch();
    ads_->Settle();
}

void Services::Use(ServiceHost* host) {
    current_host = host;
}

ServiceHost* Services::Current() {
    return current_host;
}

}  // namespace engine
