/*
 * Plays the part of an ad network with creatives read from JSON files and, once, from the game's
 * own server. LoadInterstitial ends in FinishLoad through the main-thread queue, which raises
 * ready or failed; a show call then picks a creative with Next and builds an overlay out of
 * ordinary UI objects. HouseAdOverlay runs that overlay frame by frame and reports its end to
 * Closed. The creatives and the UI are touched only on the main thread; the worker just fetches.
 */
#include "engine/services/house_ads.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/services/http_client.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {
namespace {

// Above every canvas a scene may hold.
constexpr int32_t kOverlaySortOrder = 30000;
// Bounds both a creative file and the server's reply. A longer file is cut here, and what is left
// then goes to the parser.
constexpr std::size_t kMaxCreativeBytes = 256u << 10;

// Turns "#ff8000" into 1.0, 0.502, 0.0 with full alpha. On failure `out` keeps its value, which
// lets a creative keep its default colour.
bool ParseColor(const std::string& text, Color& out) {
    unsigned r = 0, g = 0, b = 0;
    if (text.size() != 7 || text[0] != '#' ||
        std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3)
        return false;
    out = Color{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
    return true;
}

// Fills `out` only when the whole entry passes. A missing key or one that is not a string reads as
// empty: that rejects a kind or title, but is allowed for the body and the colour. The length
// limits count bytes, so accented letters use up more than one.
bool ReadCreative(const nlohmann::json& entry, Creative& out) {
    if (!entry.is_object()) return false;
    auto text = [&](const char* key) {
        auto it = entry.find(key);
        return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    Creative creative;
    creative.kind = text("kind");
    creative.title = text("title");
    creative.body = text("body");
    if (creative.kind != "interstitial" && creative.kind != "rewarded" && creative.kind != "banner")
        return false;
    if (creative.title.empty() || creative.title.size() > 80 || creative.body.size() > 400)
        return false;
    if (std::string color = text("color"); !color.empty() && !ParseColor(color, creative.color))
        return false;
    out = std::move(creative);
    return true;
}

std::vector<Creative> CreativesInFolder(const std::filesystem::path& folder) {
    std::vector<Creative> creatives;
    for (const auto& file : CreativeFilesIn(folder)) {
        std::string text;
        // A file that cannot be opened leaves the text empty, which ParseCreatives reports as not
        // JSON, so it ends in a warning and the other files still load.
        if (FILE* stream = std::fopen(file.c_str(), "rb")) {
            char buffer[4096];
            std::size_t read = 0;
            while ((read = std::fread(buffer, 1, sizeof buffer, stream)) > 0 &&
                   text.size() < kMaxCreativeBytes)
                text.append(buffer, read);
            std::fclose(stream);
        }
        std::vector<std::string> skipped;
        std::vector<Creative> found = ParseCreatives(text, skipped);
        for (const std::string& why : skipped)
            Log::Warning("house ads: " + file.filename().string() + ": " + why);
        creatives.insert(creatives.end(), found.begin(), found.end());
    }
    return creatives;
}

RectTransform* Place(Object* object, Vec2 anchor_min, Vec2 anchor_max, Vec2 position, Vec2 size) {
    auto* rect = object->AddComponent<RectTransform>();
    rect->AnchorMin = anchor_min;
    rect->AnchorMax = anchor_max;
    rect->AnchoredPosition = position;
    rect->SizeDelta = size;
    return rect;
}

Image* Fill(Object* object, Color color, bool pointer_target = true) {
    auto* image = object->AddComponent<Image>();
    image->Color = color;
    image->PointerTarget = pointer_target;
    return image;
}

Text* Label(Object* parent, const char* name, const std::string& content, float size, Vec2 position,
            Vec2 box) {
    Object* object = World::Current().CreateObject(name, parent);
    Place(object, {0.5f, 0.5f}, {0.5f, 0.5f}, position, box);
    auto* text = object->AddComponent<Text>();
    text->Content = content;
    text->FontSize = size;
    text->Color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    // The label must not take the touch meant for what lies under it, such as the close button
    // beneath its "X".
    text->PointerTarget = false;
    return text;
}

// A canvas over everything, in the scene that survives loads, with a dark
// backdrop that takes every touch so that nothing under it is pressed.
Object* MakeOverlayRoot(const char* name) {
    World& world = World::Current();
    Object* root = world.CreateObject(name);
    world.MarkPersistent(root);
    root->AddComponent<Canvas>()->SortOrder = kOverlaySortOrder;
    Object* backdrop = world.CreateObject("Backdrop", root);
    Place(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Fill(backdrop, Color{0.02f, 0.02f, 0.05f, 0.92f});
    return root;
}

// Common to both full-screen kinds; the panel is returned so that the caller can add its own close
// button or progress bar inside it.
Object* MakePanel(Object* root, const Creative& creative, const char* badge) {
    Object* panel = World::Current().CreateObject("Panel", root);
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1200});
    Fill(panel, creative.color);
    Label(panel, "Badge", badge, 40, {0, 540}, {800, 60});
    Label(panel, "Title", creative.title, 84, {0, 200}, {820, 200});
    Label(panel, "Body", creative.body, 44, {0, -80}, {820, 300});
    return panel;
}

}  // namespace

std::vector<std::filesystem::path> CreativeFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code forms report a missing or unreadable folder without throwing; the result is
    // then empty, or holds what was found before the error.
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is unspecified; sorting gives the same list, and so the same rotation in
    // Next, on each machine.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Creative> ParseCreatives(const std::string& text, std::vector<std::string>& skipped) {
    // The last two arguments turn exceptions off, so bad text gives a discarded value, and allow
    // comments in the file.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false, true);
    std::vector<Creative> creatives;
    if (document.is_discarded()) {
        skipped.push_back("not JSON");
        return creatives;
    }
    // Accepts either an object with a "creatives" list or one creative on its own, which is
    // wrapped in a list. A bare top-level list is wrapped as well, so it is skipped as creative 0.
    nlohmann::json list = document.is_object() && document.contains("creatives")
                              ? document["creatives"]
                              : nlohmann::json::array({document});
    if (!list.is_array()) {
        skipped.push_back("\"creatives\" is not a list");
        return creatives;
    }
    // A bad entry costs only itself: its index and the reason go to `skipped` and the rest are
    // still read.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Creative creative;
        if (ReadCreative(list[i], creative))
            creatives.push_back(std::move(creative));
        else
            skipped.push_back(
                "creative " + std::to_string(i) +
                " skipped: it needs a kind (interstitial, rewarded, banner), a title "
                "of at most 80 characters, a body of at most 400 and a #rrggbb color");
    }
    return creatives;
}

// Overlay ------------------------------------------------------------------

void HouseAdOverlay::OnFrame() {
    // While paused the clock below stands still, so time in the background counts neither towards
    // the close delay nor towards the video.
    if (closed_ || paused) return;
    // Real time is needed because OnAfterFrame holds the time scale at 0 while the overlay is
    // open.
    shown_seconds_ += Time::RealDeltaTime();
    if (kind == AdKind::Interstitial) {
        if (Object* button = close_button.Get();
            button && !button->ActiveSelf() && shown_seconds_ >= close_delay_seconds)
            button->SetActive(true);
        return;
    }
    // For a 5 second video after 1.2 seconds, 3.8 are left: the bar stands at 0.24 and the label
    // reads "4 s".
    double left = std::max(0.0, video_seconds - shown_seconds_);
    if (Image* bar = progress.Get())
        bar->SetFillAmount(static_cast<float>(std::min(1.0, shown_seconds_ / video_seconds)));
    // Whole seconds left, rounded up; the text changes only when they do.
    int seconds_left = static_cast<int>(std::ceil(left));
    if (Text* text = countdown.Get(); text && seconds_left != shown_seconds_left_) {
        shown_seconds_left_ = seconds_left;
        text->Content = std::to_string(seconds_left) + " s";
    }
    // Kept last, because Close destroys the object this component belongs to.
    if (left <= 0.0) Close();
}

void HouseAdOverlay::OnAfterFrame() {
    // After the routines of the frame, so that no time-scale ramp of the game
    // lets the level run on under the advertisement.
    if (!closed_) Time::SetTimeScale(0.0f);
}

void HouseAdOverlay::Close() {
    // Makes a second call harmless, so on_closed runs at most once.
    if (closed_) return;
    // Set before the time scale is restored, or OnAfterFrame could put it back to 0 in the same
    // frame.
    closed_ = true;
    // Goes to 1 whatever the scale was when the advertisement opened; a game that was running
    // slower must set its own scale again.
    Time::SetTimeScale(1.0f);
    Destroy(&GetObject());
    // The callback is moved into a local, so it does not depend on this component's member while
    // it runs.
    if (auto closed = std::move(on_closed)) closed();
}

// Network ------------------------------------------------------------------

HouseAdNetwork::HouseAdNetwork(const ServiceSettings& settings,
                               const std::filesystem::path& content_folder, MainThreadQueue& queue)
    : settings_(settings), queue_(queue), creatives_(CreativesInFolder(content_folder / "ads")) {}

HouseAdNetwork::~HouseAdNetwork() {
    // The worker posts to queue_ through this object, so it has to finish first; closures still
    // queued check self_ and do nothing.
    if (worker_.joinable()) worker_.join();
    *self_ = nullptr;
}

// An empty key leaves the network off: loads end in a failure event, no rewarded video is
// available and LoadBanner does nothing.
void HouseAdNetwork::Initialise(const std::string& app_key) {
    // The key only says the build is set up; it is never shown or sent in the clear.
    initialised_ = !app_key.empty();
}

void HouseAdNetwork::LoadInterstitial() {
    // Counts each request, including those ignored on the next line because a load is running or
    // an interstitial is already waiting.
    ++counts_.interstitial_requests;
    if (loading_ || interstitial_ready_) return;
    loading_ = true;
    std::weak_ptr<HouseAdNetwork*> self = self_;
    ServiceAddress address;
    // The server is asked at most once in this object's life, by the first load that has a valid
    // address. Later loads, and loads without an address, use the creatives already in memory.
    if (server_asked_ || !ParseServiceAddress(settings_.services_address, address)) {
        // Local creatives: ready from the next frame, as a network's would be.
        queue_.Post([self] {
            if (auto alive = self.lock(); alive && *alive) (*alive)->FinishLoad();
        });
        return;
    }
    // Set before the outcome is known, so a failed fetch is not tried again.
    server_asked_ = true;
    if (worker_.joinable()) worker_.join();
    HttpLimits limits{settings_.fetch_timeout_seconds, kMaxCreativeBytes};
    worker_ = std::thread([this, self, address, limits] {
        HttpReply reply = HttpGet(address, "/ads", limits);
        // The reply is parsed and merged in the posted closure, on the main thread, because
        // creatives_ has no lock. A failed fetch still reaches FinishLoad, so the local creatives
        // can serve the request.
        queue_.Post([self, reply = std::move(reply)] {
            auto alive = self.lock();
            if (!alive || !*alive) return;
            HouseAdNetwork& network = **alive;
            std::vector<std::string> skipped;
            if (reply.ok) {
                std::vector<Creative> found = ParseCreatives(reply.body, skipped);
                network.creatives_.insert(network.creatives_.end(), found.begin(), found.end());
            }
            if (!reply.ok || !skipped.empty())
                Log::Warning("house ads: the server's creatives were not all taken (" +
                             (reply.ok ? skipped.front() : reply.error) + ")");
            network.FinishLoad();
        });
    });
}

void HouseAdNetwork::FinishLoad() {
    // Cleared before any event is raised, so that a handler may call LoadInterstitial again
    // without being ignored.
    loading_ = false;
    if (!initialised_) {
        ++counts_.load_failures;
        InterstitialLoadFailed().Raise("the ad network is not initialised");
        return;
    }
    if (std::none_of(creatives_.begin(), creatives_.end(),
                     [](const Creative& c) { return c.kind == "interstitial"; })) {
        ++counts_.load_failures;
        InterstitialLoadFailed().Raise("no interstitial creative");
        return;
    }
    // Set before raising, so that a handler can show the interstitial straight away.
    interstitial_ready_ = true;
    InterstitialReady().Raise();
}

// Takes turns through the creatives, with one position shared by all kinds. With interstitial A,
// banner B and interstitial C, the first interstitial is A and the position becomes 1; the next
// skips B, gives C and returns to 0. An empty list never reaches the modulo. The pointer leads
// into creatives_, so use it at once: merging a server reply may move the elements.
const Creative* HouseAdNetwork::Next(const std::string& kind) {
    for (std::size_t i = 0; i < creatives_.size(); ++i) {
        const Creative& creative = creatives_[(next_creative_ + i) % creatives_.size()];
        if (creative.kind == kind) {
            next_creative_ = (next_creative_ + i + 1) % creatives_.size();
            return &creative;
        }
    }
    return nullptr;
}

void HouseAdNetwork::ShowInterstitial() {
    if (!interstitial_ready_ || Showing()) return;
    const Creative* creative = Next("interstitial");
    if (!creative) return;
    // Used up by this show; another needs a new LoadInterstitial. The early returns above leave
    // the flag alone, so a call made while an advertisement is open does not waste the loaded one.
    interstitial_ready_ = false;
    ++counts_.interstitial_shows;
    Object* root = MakeOverlayRoot("HouseInterstitial");
    Object* panel = MakePanel(root, *creative, "ADVERTISEMENT");
    Object* close = World::Current().CreateObject("Close", panel);
    Place(close, {1, 1}, {1, 1}, {-70, -70}, {110, 110});
    Fill(close, Color{0.0f, 0.0f, 0.0f, 0.6f})->Shape = ImageShape::Circle;
    Label(close, "X", "X", 56, {0, 0}, {110, 110});
    auto* overlay = root->AddComponent<HouseAdOverlay>();
    overlay->kind = AdKind::Interstitial;
    overlay->close_delay_seconds = settings_.interstitial_close_delay_seconds;
    // An advertisement opened while the application is paused starts paused; SetPaused reaches
    // only an overlay that already exists.
    overlay->paused = paused_;
    overlay->close_button = close;
    overlay->on_closed = [this] { Closed(AdKind::Interstitial); };
    close->AddComponent<Button>()->Clicked().Add(overlay, [overlay] { overlay->Close(); });
    // Hidden until HouseAdOverlay::OnFrame has counted off close_delay_seconds.
    close->SetActive(false);
    overlay_ = overlay;
}

bool HouseAdNetwork::IsRewardedVideoAvailable() const {
    return initialised_ && std::any_of(creatives_.begin(), creatives_.end(),
                                       [](const Creative& c) { return c.kind == "rewarded"; });
}

void HouseAdNetwork::ShowRewardedVideo() {
    if (!IsRewardedVideoAvailable() || Showing()) return;
    // Cannot be null: IsRewardedVideoAvailable has just found a creative of this kind.
    const Creative* creative = Next("rewarded");
    ++counts_.rewarded_shows;
    Object* root = MakeOverlayRoot("HouseRewardedVideo");
    Object* panel = MakePanel(root, *creative, "VIDEO");
    Object* track = World::Current().CreateObject("Track", panel);
    Place(track, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -360}, {760, 50});
    // Neither the track nor the bar takes touches; they only display progress.
    Fill(track, Color{0.0f, 0.0f, 0.0f, 0.45f}, false);
    Object* bar = World::Current().CreateObject("Bar", track);
    Place(bar, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* fill = Fill(bar, Color{1.0f, 1.0f, 1.0f, 0.9f}, false);
    fill->SetFillAmount(0.0f);
    auto* overlay = root->AddComponent<HouseAdOverlay>();
    overlay->kind = AdKind::Rewarded;
    overlay->video_seconds = settings_.rewarded_video_seconds;
    overlay->paused = paused_;
    overlay->progress = fill;
    overlay->countdown = Label(panel, "Countdown", "", 56, {0, -460}, {400, 80});
    overlay->on_closed = [this] { Closed(AdKind::Rewarded); };
    overlay_ = overlay;
}

void HouseAdNetwork::Closed(AdKind kind) {
    // Cleared before the event, so that a handler sees Showing() as false and may open the next
    // advertisement. A rewarded video raises nothing; its end shows only in Showing().
    overlay_ = nullptr;
    if (kind == AdKind::Interstitial) InterstitialClosed().Raise();
}

void HouseAdNetwork::LoadBanner() {
    // One banner at a time: a second load does nothing until DestroyBanner has run.
    if (banner_ || !initialised_) return;
    const Creative* creative = Next("banner");
    if (!creative) return;
    World& world = World::Current();
    Object* root = world.CreateObject("HouseBanner");
    world.MarkPersistent(root);
    // One below the full-screen advertisements, so that they cover the banner.
    root->AddComponent<Canvas>()->SortOrder = kOverlaySortOrder - 1;
    Object* strip = world.CreateObject("Strip", root);
    Place(strip, {0, 0}, {1, 0}, {0, 75}, {0, 150});
    Fill(strip, creative->color);
    Text* title = Label(strip, "Title", creative->title, 48, {0, 0}, {1000, 120});
    title->GetObject().GetComponent<RectTransform>()->AnchorMin = {0.5f, 0.5f};
    // Built complete but hidden; ShowBanner and HideBanner then only switch it on and off.
    root->SetActive(false);
    banner_ = root;
}

void HouseAdNetwork::ShowBanner() {
    // Only a change from hidden to shown counts, so repeated calls do not inflate banner_shows.
    if (Object* banner = banner_.Get(); banner && !banner->ActiveSelf()) {
        banner->SetActive(true);
        ++counts_.banner_shows;
    }
}

void HouseAdNetwork::HideBanner() {
    if (Object* banner = banner_.Get()) banner->SetActive(false);
}

void HouseAdNetwork::DestroyBanner() {
    if (Object* banner = banner_.Get()) Destroy(banner);
    // Emptied at once, so that LoadBanner can build a new banner right after this call.
    banner_ = nullptr;
}

void HouseAdNetwork::SetPaused(bool paused) {
    // Remembered as well as passed on, for overlays opened later.
    paused_ = paused;
    if (HouseAdOverlay* overlay = overlay_.Get()) overlay->paused = paused;
}

void HouseAdNetwork::Settle() {
    // Waits only until the worker has posted its reply; FinishLoad and its events still need the
    // main-thread queue to run.
    if (worker_.joinable()) worker_.join();
}

bool HouseAdNetwork::Showing() const {
    return overlay_.Get() != nullptr;
}

}  // namespace engine
