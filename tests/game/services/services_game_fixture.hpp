#pragma once
// A game world with the services in place: a recording ad network, facts set
// by hand, and the boot scene plus five levels in the build list, each level
// holding a game manager like the real ones.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/services.hpp"
#include "flow_fixture.hpp"
#include "game/services/ad_mediation_manager.hpp"
#include "game/services/main_scene_manager.hpp"
#include "game/services/register.hpp"

namespace game_test {

// Answers as told, records what it was asked, raises events when the test says.
class RecordingAds final : public engine::AdNetwork {
  public:
    std::vector<std::string> calls;
    bool ready = false;
    bool rewarded = false;

    void Initialise(const std::string& key) override { calls.push_back("initialise " + key); }
    void LoadInterstitial() override { calls.push_back("load"); }
    bool IsInterstitialReady() const override {
        const_cast<RecordingAds*>(this)->calls.push_back("ready?");
        return ready;
    }
    void ShowInterstitial() override {
        calls.push_back("show");
        ready = false;
    }
    bool IsRewardedVideoAvailable() const override {
        const_cast<RecordingAds*>(this)->calls.push_back("rewarded?");
        return rewarded;
    }
    void ShowRewardedVideo() override { calls.push_back("show rewarded"); }
    void LoadBanner() override { calls.push_back("load banner"); }
    void ShowBanner() override { calls.push_back("show banner"); }
    void HideBanner() override { calls.push_back("hide banner"); }
    void DestroyBanner() override { calls.push_back("destroy banner"); }
    void SetPaused(bool paused) override { calls.push_back(paused ? "paused" : "resumed"); }
    bool Showing() const override { return false; }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

class ServicesWorld : public GameWorld {
  protected:
    ServicesWorld() {
        RegisterServiceTypes(engine::TypeRegistry::Global());
        Ad::AdMediationManager::ResetStatics();
        settings_.ad_app_key = "0f1e2d3c";
        settings_.install_tracking_key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
        settings_.fetch_timeout_seconds = 0.3;
        std::vector<engine::SceneSource> scenes;
        scenes.push_back(
            {"boot", "", [](engine::Scene& scene, auto&) {
                 scene.CreateObject("Ads")->AddComponent<Ad::AdMediationManager>();
                 scene.CreateObject("Boot")->AddComponent<Controllers::MainSceneManager>();
                 return true;
             }});
        for (int i = 1; i <= 5; ++i)
            scenes.push_back({"level" + std::to_string(i), "", [](engine::Scene& scene, auto&) {
                                  scene.CreateObject("Game")->AddComponent<GameManager>();
                                  scene.CreateObject("Level")->AddComponent<LevelManager>();
                                  return true;
                              }});
        World().SetBuildList(std::move(scenes));
    }
    ~ServicesWorld() override {
        StopServices();
        Ad::AdMediationManager::ResetStatics();
        GameSettings::StartupReports = nullptr;
    }

    // A new host, as at the start of a run, with the version given, and the
    // recording network unless another is given.
    void StartServices(const std::string& version = "1.0.0",
                       std::unique_ptr<engine::AdNetwork> network = nullptr) {
        StopServices();
        auto facts = std::make_unique<engine::FixedAppFacts>();
        facts->version = version;
        facts->network = network_;
        facts_ = facts.get();
        if (!network) {
            auto recording = std::make_unique<RecordingAds>();
            ads_ = recording.get();
            network = std::move(recording);
        }
        host_ = std::make_unique<engine::ServiceHost>(settings_, std::move(facts),
                                                      std::move(network), World());
        engine::Services::Use(host_.get());
        InstallServiceHooks();
    }
    void StopServices() {
        engine::Services::Use(nullptr);
        host_.reset();
        ads_ = nullptr;
        facts_ = nullptr;
    }
    int ActiveBuildIndex() { return World().ActiveScene().BuildIndex(); }
    // Frames until the active scene is a level, for at most two real seconds;
    // with a sleep so that a loopback fetch can end in between.
    bool StepUntilLevel() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (ActiveBuildIndex() <= 0 && std::chrono::steady_clock::now() < end) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ActiveBuildIndex() > 0;
    }

    engine::ServiceSettings settings_;
    engine::Reachability network_ = engine::Reachability::LocalNetwork;
    std::unique_ptr<engine::ServiceHost> host_;
    RecordingAds* ads_ = nullptr;
    engine::FixedAppFacts* facts_ = nullptr;
};

}  // namespace game_test
