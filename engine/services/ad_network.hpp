#pragma once
// What the game's ad wrapper asks of an ad network: interstitials, rewarded
// videos, a banner, a pause notice, and the interstitial events. Every event is
// raised on the main thread, never inside the call that caused it.

#include <string>

#include "engine/core/event.hpp"

namespace engine {

// What --report shows of the advertising of a run.
struct AdCounts {
    int interstitial_requests = 0;  // loads asked for
    int interstitial_shows = 0;
    int rewarded_shows = 0;
    int banner_shows = 0;
    int load_failures = 0;
};

class AdNetwork {
  public:
    virtual ~AdNetwork() = default;

    virtual void Initialise(const std::string& app_key) = 0;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    // Shows the loaded interstitial; it is then no longer ready. Nothing without one.
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
    // A banner at the bottom of the screen, loaded hidden.
    virtual void LoadBanner() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    // The application was paused (true) or resumed (false).
    virtual void SetPaused(bool paused) = 0;
    // An advertisement covers the game: the level must not advance.
    virtual bool Showing() const = 0;
    // Blocks until a load that waits on the network has posted its end (runs on
    // the deterministic clock); nothing for a network that never waits.
    virtual void Settle() {}

    Event<>& InterstitialReady() { return interstitial_ready_; }
    Event<>& InterstitialClosed() { return interstitial_closed_; }
    Event<const std::string&>& InterstitialLoadFailed() { return interstitial_load_failed_; }
    const AdCounts& Counts() const { return counts_; }

  protected:
    AdCounts counts_;

  private:
    Event<> interstitial_ready_;
    Event<> interstitial_closed_;
    Event<const std::string&> interstitial_load_failed_;
};

}  // namespace engine
