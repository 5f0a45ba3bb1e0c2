// The house-ads network: loads, full-screen shows over the game, the close
// button's delay, the rewarded countdown, pause, the banner, creatives.

#include <gmock/gmock.h>

#include "engine/core/object.hpp"
#include "engine/services/house_ads.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "headless_world.hpp"
#include "loopback_services.hpp"
#include "scratch_files.hpp"

namespace services_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The network is made on the first call to Network(), so a test writes its creatives and changes
// settings_ before that call. Events from the network are collected in heard_ in the order they
// arrive.
class HouseAdsTest : public testing_support::HeadlessWorld {
  protected:
    HouseAdsTest() {
        settings_.interstitial_close_delay_seconds = 0.5;  // 30 frames
        settings_.rewarded_video_seconds = 1.0;            // 60 frames
        settings_.fetch_timeout_seconds = 0.5;
    }
    ~HouseAdsTest() override {
        // The listeners write to heard_ and the network uses the world's main-thread queue, so it
        // is destroyed first, while both still exist.
        network_.reset();
        std::filesystem::remove_all(content_);
    }
    void WriteCreative(const std::string& name, const std::string& kind) {
        // The raw string pieces join into one JSON object: the name "one" with the kind
        // "interstitial" writes ads/one.json with that kind and the title "one".
        testing_support::WriteFile(content_, "ads/" + name + ".json",
                                   R"({"kind": ")" + kind + R"(", "title": ")" + name +
                                       R"(", "body": "b", "color": "#112233"})");
    }
    engine::HouseAdNetwork& Network() {
        if (!network_) {
            network_ =
                std::make_unique<engine::HouseAdNetwork>(settings_, content_, World().MainThread());
            network_->Initialise("0f1e2d3c");
            // The listeners are added right after the network is made, before any test can ask for
            // a load, so no event is missed.
            network_->InterstitialReady().Add([this] { heard_.push_back("ready"); });
            network_->InterstitialClosed().Add([this] { heard_.push_back("closed"); });
            network_->InterstitialLoadFailed().Add(
                [this](const std::string& error) { heard_.push_back("failed: " + error); });
        }
        return *network_;
    }
    engine::Object* CloseButton() {
        engine::HouseAdOverlay* overlay = Network().Overlay();
        // Without an overlay there is no button, so callers get null when no ad is showing.
        return overlay ? overlay->close_button.Get() : nullptr;
    }

    std::filesystem::path content_ = testing_support::MakeScratchFolder("house-ads-");
    engine::ServiceSettings settings_;
    std::unique_ptr<engine::HouseAdNetwork> network_;
    std::vector<std::string> heard_;
};

TEST_F(HouseAdsTest, AnInterstitialLoadsByTheNextFrameCoversTheGameAndClosesByItsButton) {
    WriteCreative("one", "interstitial");
    Step();
    Network().LoadInterstitial();
    EXPECT_FALSE(Network().IsInterstitialReady()) << "events never arrive inside the call";
    // The "ready" event is delivered during a step, not from inside the load call.
    Step();
    EXPECT_THAT(heard_, ElementsAre("ready"));
    ASSERT_TRUE(Network().IsInterstitialReady());

    Network().ShowInterstitial();
    // Showing uses up the loaded ad, so another show needs another load.
    EXPECT_FALSE(Network().IsInterstitialReady());
    ASSERT_TRUE(Network().Showing());
    engine::HouseAdOverlay* overlay = Network().Overlay();
    EXPECT_TRUE(overlay->GetObject().GetComponent<engine::Canvas>()->SortOrder >= 30000);
    Step();
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << "the level does not advance under the ad";
    // With the step above this makes 28 frames, still short of the 30 that 0.5 seconds take; three
    // more make 31. The delay must run on real frame time, as the time scale is 0 while the ad is
    // up.
    Step(27);
    EXPECT_FALSE(CloseButton()->ActiveSelf()) << "no close button before the delay";
    Step(3);
    ASSERT_TRUE(CloseButton()->ActiveSelf());
    // The click raises "closed" and restores the time scale at once, but the overlay's object
    // leaves the world only with the next step.
    CloseButton()->GetComponent<engine::Button>()->Click();
    EXPECT_THAT(heard_, ElementsAre("ready", "closed"));
    EXPECT_FALSE(Network().Showing());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    Step();
    EXPECT_EQ(World().FindObject("HouseInterstitial"), nullptr);
    EXPECT_EQ(Network().Counts().interstitial_requests, 1);
    EXPECT_EQ(Network().Counts().interstitial_shows, 1);
}

TEST_F(HouseAdsTest, WithoutACreativeOrUninitialisedALoadFailsAndNothingShows) {
    // A banner creative is present, so this also checks that a creative of another kind is not
    // used for an interstitial.
    WriteCreative("strip", "banner");
    Network().LoadInterstitial();
    Step();
    EXPECT_THAT(heard_, ElementsAre("failed: no interstitial creative"));
    // Showing without a loaded ad does nothing and leaves the game uncovered.
    Network().ShowInterstitial();
    EXPECT_FALSE(Network().Showing());
    EXPECT_FALSE(Network().IsRewardedVideoAvailable());

    // Built directly, because Network() would initialise it. The refused load is still reported as
    // an event and counted.
    engine::HouseAdNetwork silent(settings_, content_, World().MainThread());
    std::string failure;
    silent.InterstitialLoadFailed().Add([&](const std::string& error) { failure = error; });
    silent.LoadInterstitial();
    Step();
    EXPECT_EQ(failure, "the ad network is not initialised");
    EXPECT_EQ(silent.Counts().load_failures, 1);
}

TEST_F(HouseAdsTest, ARewardedVideoCountsDownClosesItselfAndStandsStillWhilePaused) {
    WriteCreative("video", "rewarded");
    // A rewarded video is available without a load call, unlike an interstitial.
    ASSERT_TRUE(Network().IsRewardedVideoAvailable());
    Network().ShowRewardedVideo();
    ASSERT_TRUE(Network().Showing());
    // Thirty of the 60 frames leave 0.5 seconds, and the countdown rounds up to "1 s".
    Step(30);
    engine::Text* countdown = Network().Overlay()->countdown.Get();
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->Content, "1 s");
    Network().SetPaused(true);
    // Twice the video's full length, so a countdown that ran on while paused would have closed it.
    Step(120);
    EXPECT_TRUE(Network().Showing()) << "paused: the countdown waits";
    EXPECT_NEAR(Network().Overlay()->ShownSeconds(), 0.5, 1e-6);
    Network().SetPaused(false);
    // Thirty frames were left when the pause began; the extra one leaves room for rounding in the
    // added frame times.
    Step(31);
    EXPECT_FALSE(Network().Showing());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(Network().Counts().rewarded_shows, 1);
    EXPECT_TRUE(heard_.empty()) << "a video raises no interstitial event";
}

TEST_F(HouseAdsTest, TheBannerLoadsHiddenShowsHidesAndGoes) {
    WriteCreative("strip", "banner");
    Network().LoadBanner();
    // The object exists as soon as the banner is loaded but is inactive; showing and hiding switch
    // this same object on and off.
    engine::Object* banner = Network().Banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->ActiveSelf());
    Network().ShowBanner();
    EXPECT_TRUE(banner->ActiveSelf());
    Network().HideBanner();
    EXPECT_FALSE(banner->ActiveSelf());
    Network().ShowBanner();
    EXPECT_NE(World().FindObject("HouseBanner"), nullptr);
    Network().DestroyBanner();
    // The destroyed object leaves the world with this step, so the lookup by name comes after it.
    Step();
    EXPECT_EQ(World().FindObject("HouseBanner"), nullptr);
    EXPECT_EQ(Network().Banner(), nullptr);
    // Counts calls that showed the banner, the one before and the one after hiding, although it
    // was loaded once.
    EXPECT_EQ(Network().Counts().banner_shows, 2);
}

TEST_F(HouseAdsTest, TheServersCreativesJoinTheContentsAndBrokenOnesAreSkipped) {
    // "popup" is not a known kind, so this file adds no creative and leaves one line in the log.
    testing_support::WriteFile(content_, "ads/broken.json", R"({"kind": "popup", "title": "x"})");
    testing_support::LoopbackServices services;
    // Must be set before the first Network() call, which builds the network from these settings.
    settings_.services_address = services.Address();
    // The broken file does not count, and the server's creative has not arrived yet.
    EXPECT_EQ(Network().CreativeCount(), 0u);
    Network().LoadInterstitial();
    // The server's answer comes over HTTP in real time, which stepping frames does not speed up,
    // so each round sleeps a little. The loop ends with the first event heard, or after 200 rounds
    // so that a lost answer fails the test and does not hang it.
    for (int i = 0; i < 200 && heard_.empty(); ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_THAT(heard_, ElementsAre("ready"));
    EXPECT_EQ(Network().CreativeCount(), 1u);
    EXPECT_THAT(LogLines(), ElementsAre(HasSubstr("broken.json: creative 0 skipped")));
}

TEST(CreativesTest, AListOrOneCreative) {
    std::vector<std::string> skipped;
    // The second entry is skipped because "red" is not a colour in the "#112233" form. The first
    // gives neither body nor colour and is still accepted, so one bad entry does not spoil the
    // list.
    auto list = engine::ParseCreatives(
        R"({"creatives": [{"kind": "banner", "title": "a"}, {"kind": "rewarded", "title": "b", "color": "red"}]})",
        skipped);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, "banner");
    EXPECT_EQ(skipped.size(), 1u);
    // A file may also hold a single creative as its top-level object, without the "creatives" list
    // around it.
    EXPECT_EQ(engine::ParseCreatives(R"({"kind": "interstitial", "title": "c"})", skipped).size(),
              1u);
}

}  // namespace
}  // namespace services_test
