#pragma once
// The game's one door to advertising: interstitials when a level ends, a
// rewarded video when a weapon is taken, and the next interstitial kept loaded.
// It lives in the boot scene and survives every scene load.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class AdNetwork;
}

namespace Ad {

class AdMediationManager : public engine::Component {
  public:
    // The ad network's application key: a setting of the build, never in code.
    static std::string AppKey();
    // Set when an interstitial was shown on request: the next one loaded shows at once.
    bool _isRepeatInterstitialAd = false;
    // The manager created last.
    static inline engine::Ref<AdMediationManager> Instance;

    static void LoadInterstitialAd();
    // Shows an interstitial when the network is reachable and one is ready;
    // otherwise the request is dropped (no load is started here).
    void ShowInterstitialAd();
    // Shows a rewarded video when the network is reachable and one is available.
    // Nothing waits for it or depends on it being watched.
    void ShowRewardedVideo();
    static void LoadBanner();
    static void ShowBanner();
    static void DestroyBanner();

    void InterstitialAdReadyEvent();
    static void InterstitialAdClosedEvent();
    static void InterstitialAdLoadFailedEvent(const std::string& error);
    // The application was paused (true) or resumed.
    void OnApplicationPause(bool paused);

    static void ResetStatics() { Instance = nullptr; }

  protected:
    void OnCreated() override;
    void OnStart() override;
};

}  // namespace Ad
