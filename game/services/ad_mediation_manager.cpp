/*
 * Forwards ad requests to the ad network of the current service host, looked up afresh on each
 * call, so without a host a request does nothing. OnCreated initialises the network, and OnStart
 * subscribes to its interstitial events. From there one granted request runs through the
 * callbacks: show, close, load, ready, show once more, close, load, and then the loaded ad stays
 * in reserve. _isRepeatInterstitialAd is the state that tells the two rounds apart.
 */
#include "game/services/ad_mediation_manager.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/services/services.hpp"

namespace Ad {
namespace {

engine::AdNetwork* Network() {
    engine::ServiceHost* host = engine::Services::Current();
    return host ? &host->Ads() : nullptr;
}

bool Reachable() {
    engine::ServiceHost* host = engine::Services::Current();
    return host && host->Facts().Network() != engine::Reachability::None;
}

}  // namespace

std::string AdMediationManager::AppKey() {
    engine::ServiceHost* host = engine::Services::Current();
    return host ? host->Settings().ad_app_key : std::string();
}

void AdMediationManager::OnCreated() {
    // No test for an earlier manager: the last one created is the one reached.
    Instance = this;
    if (engine::AdNetwork* network = Network()) network->Initialise(AppKey());
    GetObject().GetWorld().MarkPersistent(&GetObject());
    engine::ApplicationPause::Changed.Add(this, &AdMediationManager::OnApplicationPause);
}

void AdMediationManager::OnStart() {
    engine::AdNetwork* network = Network();
    if (!network) return;
    network->InterstitialReady().Add(this, &AdMediationManager::InterstitialAdReadyEvent);
    network->InterstitialClosed().Add(this, [] { InterstitialAdClosedEvent(); });
    network->InterstitialLoadFailed().Add(
        this, [](const std::string& error) { InterstitialAdLoadFailedEvent(error); });
}

void AdMediationManager::LoadInterstitialAd() {
    if (engine::AdNetwork* network = Network()) network->LoadInterstitial();
}

void AdMediationManager::ShowInterstitialAd() {
    engine::AdNetwork* network = Network();
    if (!network) return;
    // Both are asked every time, whatever the first answer.
    bool reachable = Reachable();
    bool ready = network->IsInterstitialReady();
    if (reachable && ready) {
        network->ShowInterstitial();
        // Set only when a show was really asked for. Closing that ad starts a load, and the ready
        // event then finds true here and shows the follow-up; a dropped request leaves the flag
        // alone.
        _isRepeatInterstitialAd = true;
    }
}

void AdMediationManager::ShowRewardedVideo() {
    engine::AdNetwork* network = Network();
    if (!network) return;
    bool reachable = Reachable();
    bool available = network->IsRewardedVideoAvailable();
    if (reachable && available) network->ShowRewardedVideo();
}

void AdMediationManager::LoadBanner() {
    if (engine::AdNetwork* network = Network()) {
        network->LoadBanner();
        // Hidden straight after the load, so that the banner waits for ShowBanner.
        network->HideBanner();
    }
}

void AdMediationManager::ShowBanner() {
    if (engine::AdNetwork* network = Network()) network->ShowBanner();
}

void AdMediationManager::DestroyBanner() {
    if (engine::AdNetwork* network = Network()) network->DestroyBanner();
}

// The follow-up interstitial of a request shows the moment it is ready, with
// the game silent; the one after that waits for the next request.
void AdMediationManager::InterstitialAdReadyEvent() {
    if (!_isRepeatInterstitialAd) return;
    if (engine::AdNetwork* network = Network()) network->ShowInterstitial();
    // Cleared so that the load started when this ad closes ends in the early return above.
    _isRepeatInterstitialAd = false;
    engine::AudioListener::SetVolume(0.0f);
}

// The load here is what keeps an interstitial in reserve after one closes. The volume is set to
// full after both rounds, though only the follow-up silenced it.
void AdMediationManager::InterstitialAdClosedEvent() {
    LoadInterstitialAd();
    engine::AudioListener::SetVolume(1.0f);
}

void AdMediationManager::InterstitialAdLoadFailedEvent(const std::string& error) {
    engine::Log::Warning("\n --- Video load is failed: " + error + " --- \n");
}

void AdMediationManager::OnApplicationPause(bool paused) {
    if (engine::AdNetwork* network = Network()) network->SetPaused(paused);
}

}  // namespace Ad
