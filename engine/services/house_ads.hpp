#pragma once
// The house-ads network: our own advertisements, shown full-screen in the game
// window over everything, on a canvas in the scene that survives loads.
//
// Creatives come from <content>/ads/*.json and, when a services address is set,
// from the server (GET /ads, fetched once on a worker thread at the first load).
// A creative is {"kind": "interstitial" | "rewarded" | "banner", "title": text,
// "body": text, "color": "#rrggbb"}. Interstitials show a close button after a
// few real seconds; a rewarded video is a panel whose bar and countdown run for
// a few real seconds, then it closes itself; the banner is a strip at the
// bottom. While an interstitial or a video shows, the time scale is held at 0.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/services/ad_network.hpp"
#include "engine/services/service_settings.hpp"

namespace engine {

class Object;
class Text;
class Image;

struct Creative {
    std::string kind;
    std::string title;
    std::string body;
    Color color{0.2f, 0.4f, 0.8f, 1.0f};
};

// The *.json files of a creatives folder, in name order (none when it is missing).
std::vector<std::filesystem::path> CreativeFilesIn(const std::filesystem::path& folder);

// Creatives of a JSON document: a creative object, or {"creatives": [...]}.
// Entries that are not well-formed creatives are skipped and named in `skipped`.
std::vector<Creative> ParseCreatives(const std::string& text, std::vector<std::string>& skipped);

enum class AdKind { Interstitial, Rewarded };

// The full-screen advertisement while it shows. Counts real time (not while
// the application is paused) and holds the time scale at 0 after every frame.
class HouseAdOverlay : public Component {
  public:
    AdKind kind = AdKind::Interstitial;
    double close_delay_seconds = 3.0;
    double video_seconds = 5.0;
    bool paused = false;
    Ref<Object> close_button;
    Ref<Text> countdown;
    Ref<Image> progress;
    std::function<void()> on_closed;  // the network's, once

    void Close();
    double ShownSeconds() const { return shown_seconds_; }

  protected:
    void OnFrame() override;
    void OnAfterFrame() override;

  private:
    double shown_seconds_ = 0.0;  // real seconds, not counting pauses
    int shown_seconds_left_ = -1;
    bool closed_ = false;
};

class HouseAdNetwork final : public AdNetwork {
  public:
    HouseAdNetwork(const ServiceSettings& settings, const std::filesystem::path& content_folder,
                   MainThreadQueue& queue);
    ~HouseAdNetwork() override;

    void Initialise(const std::string& app_key) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitial_ready_; }
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo() override;
    void LoadBanner() override;
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    void SetPaused(bool paused) override;
    bool Showing() const override;
    void Settle() override;

    std::size_t CreativeCount() const { return creatives_.size(); }
    bool Initialised() const { return initialised_; }
    // The overlay now showing, if any (tests press its close button).
    HouseAdOverlay* Overlay() const { return overlay_.Get(); }
    Object* Banner() const { return banner_.Get(); }

  private:
    void FinishLoad();
    const Creative* Next(const std::string& kind);
    void Closed(AdKind kind);

    ServiceSettings settings_;
    MainThreadQueue& queue_;
    std::vector<Creative> creatives_;
    std::size_t next_creative_ = 0;
    bool initialised_ = false;
    bool loading_ = false;
    bool interstitial_ready_ = false;
    bool server_asked_ = false;
    bool paused_ = false;
    Ref<HouseAdOverlay> overlay_;
    Ref<Object> banner_;
    std::thread worker_;
    std::shared_ptr<HouseAdNetwork*> self_ = std::make_shared<HouseAdNetwork*>(this);
};

}  // namespace engine
