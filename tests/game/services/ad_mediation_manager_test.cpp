// The ad manager and the interstitial trigger, against a recording network.

#include <gmock/gmock.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/time.hpp"
#include "engine/services/house_ads.hpp"
#include "engine/ui/button.hpp"
#include "scratch_files.hpp"
#include "services_game_fixture.hpp"

namespace game_test {
namespace {

using testing::ElementsAre;

// Drives the ad manager with game status changes and network events and checks which calls reach a
// recording ad network. The fixture starts the services, adds the manager, loads a level and then
// forgets the calls made so far, so a test sees just what follows. From there a win or a loss
// leads to a ready query and perhaps a show, and the network's closed and ready events carry the
// sequence on to a second, silent show. One test puts the house network in place of the recorder
// and runs that sequence through its overlay and close button.
class AdManagerTest : public ServicesWorld {
  protected:
    // A level with the game manager, and the ad manager as if the boot scene had run.
    void OpenLevelWithAds(int level = 1) {
        // The services come first because the manager calls the ad network as soon as it is added
        // to its object.
        StartServices();
        Make("Ads")->AddComponent<Ad::AdMediationManager>();
        ASSERT_TRUE(World().LoadSceneNow(level));
        Step();
        // Drops the initialise call and whatever the scene load caused, so counts and exact call
        // lists in the tests start from zero.
        ads_->calls.clear();
    }
    // Needs a living manager: it dereferences Instance, so call it after OpenLevelWithAds.
    Ad::AdMediationManager& Manager() { return *Ad::AdMediationManager::Instance.Get(); }
};

TEST_F(AdManagerTest, ItInitialisesWithTheAppKeyAndSurvivesSceneLoads) {
    StartServices();
    Make("Ads")->AddComponent<Ad::AdMediationManager>();
    // The key is the ad_app_key of the fixture's settings, and the call is there before any frame
    // has run.
    EXPECT_THAT(ads_->calls, ElementsAre("initialise 0f1e2d3c"));
    ASSERT_TRUE(World().LoadSceneNow(2));
    ASSERT_TRUE(World().LoadSceneNow(3));
    EXPECT_TRUE(Ad::AdMediationManager::Instance);
}

TEST_F(AdManagerTest, EachEndedLevelAsksForOneInterstitialAndPlayingOrPauseNever) {
    OpenLevelWithAds();
    ads_->ready = true;
    for (GameStatus status : {GameStatus::playing, GameStatus::pause, GameStatus::win,
                              GameStatus::playing, GameStatus::gameover})
        GameManager::ChangeGameStatus(status);
    // Five status changes give two queries, one for the win and one for the gameover. The recorder
    // clears its ready flag on a show, so the win uses up the advertisement and the gameover finds
    // none.
    EXPECT_EQ(ads_->Count("ready?"), 2);
    EXPECT_EQ(ads_->Count("show"), 1) << "the second finds none ready: no load is started";
    EXPECT_EQ(ads_->Count("load"), 0);
    // A later scene's game manager removes itself and adds no second trigger.
    ASSERT_TRUE(World().LoadSceneNow(2));
    Step();
    ads_->calls.clear();
    GameManager::ChangeGameStatus(GameStatus::win);
    EXPECT_EQ(ads_->Count("ready?"), 1);
}

TEST_F(AdManagerTest, AWinWithoutNetworkShowsNothingAndLeavesTheRepeatFlagClear) {
    // StartServices copies network_ into the facts of the new host, so it must be set before the
    // level is opened.
    network_ = engine::Reachability::None;
    OpenLevelWithAds();
    ads_->ready = true;
    GameManager::ChangeGameStatus(GameStatus::win);
    EXPECT_THAT(ads_->calls, ElementsAre("ready?")) << "both are asked, nothing is shown";
    EXPECT_FALSE(Manager()._isRepeatInterstitialAd);
}

TEST_F(AdManagerTest, AShownInterstitialIsFollowedByASecondOneWithTheSoundOff) {
    OpenLevelWithAds();
    // The listener volume is global, so it is set to a known value before the test compares it.
    engine::AudioListener::SetVolume(1.0f);
    ads_->ready = true;
    GameManager::ChangeGameStatus(GameStatus::win);
    EXPECT_THAT(ads_->calls, ElementsAre("ready?", "show"));
    EXPECT_TRUE(Manager()._isRepeatInterstitialAd);
    EXPECT_EQ(engine::AudioListener::Volume(), 1.0f) << "the first is shown with the sound on";

    ads_->InterstitialClosed().Raise();
    EXPECT_EQ(ads_->calls.back(), "load");
    // Showing cleared the flag, so it must be set again before the ready event, or the manager
    // would find nothing to show.
    ads_->ready = true;
    ads_->InterstitialReady().Raise();
    EXPECT_EQ(ads_->calls.back(), "show");
    EXPECT_FALSE(Manager()._isRepeatInterstitialAd);
    EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);

    ads_->InterstitialClosed().Raise();
    EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
    ads_->ready = true;
    ads_->InterstitialReady().Raise();
    // Each close starts a load, hence two loads, but the second show cleared the repeat flag, so
    // this ready event leads to no show.
    EXPECT_EQ(ads_->Count("show"), 2) << "the third waits for the next request";
    EXPECT_EQ(ads_->Count("load"), 2);
}

// The same sequence on the house network: the player sees two advertisements
// after a win, the second silent, and the level stands still under both.
TEST_F(AdManagerTest, OnTheHouseNetworkAWinShowsTwoInterstitialsTheSecondSilent) {
    std::filesystem::path content = testing_support::MakeScratchFolder("house-sequence-");
    // The house network gets its advertisement from this folder, so the file is written before the
    // network is created.
    testing_support::WriteFile(content, "ads/a.json",
                               R"({"kind": "interstitial", "title": "A", "body": "b"})");
    settings_.interstitial_close_delay_seconds = 0.1;
    // The host takes ownership below. The raw pointer kept in house stays valid until StopServices
    // destroys the host.
    auto owned = std::make_unique<engine::HouseAdNetwork>(settings_, content, World().MainThread());
    engine::HouseAdNetwork* house = owned.get();
    StartServices("1.0.0", std::move(owned));
    Make("Ads")->AddComponent<Ad::AdMediationManager>();
    ASSERT_TRUE(World().LoadSceneNow(1));
    Step();
    // Loads in advance and gives the load a frame to finish, so the win finds an advertisement
    // ready.
    Ad::AdMediationManager::LoadInterstitialAd();
    Step();
    ASSERT_TRUE(house->IsInterstitialReady());
    engine::AudioListener::SetVolume(1.0f);

    // The time scale is 0 while an overlay is up, so the close delay has to run out on unscaled
    // time for the button to appear.
    auto close_when_it_may = [&] {
        Step(7);  // 0.1 s and one frame
        ASSERT_NE(house->Overlay(), nullptr);
        engine::Object* close = house->Overlay()->close_button.Get();
        ASSERT_TRUE(close && close->ActiveSelf());
        close->GetComponent<engine::Button>()->Click();
    };
    GameManager::ChangeGameStatus(GameStatus::win);
    ASSERT_TRUE(house->Showing());
    Step();
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
    close_when_it_may();
    Step();  // the next one loads and shows at once, silent
    ASSERT_TRUE(house->Showing());
    EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
    close_when_it_may();
    EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
    // Two frames let the load that follows the second close finish. The advertisement is then
    // ready but stays unshown, and the level runs again.
    Step(2);
    EXPECT_FALSE(house->Showing()) << "the third waits for the next request";
    EXPECT_TRUE(house->IsInterstitialReady());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(house->Counts().interstitial_shows, 2);
    // Destroys the host, and the house network with it, before the content folder it was given is
    // removed.
    StopServices();
    std::filesystem::remove_all(content);
}

TEST_F(AdManagerTest, AFailedLoadWritesItsOneLineAndRetriesNothing) {
    OpenLevelWithAds();
    ads_->InterstitialLoadFailed().Raise("no interstitial creative");
    EXPECT_THAT(LogLines(),
                ElementsAre("\n --- Video load is failed: no interstitial creative --- \n"));
    EXPECT_EQ(ads_->Count("load"), 0);
}

TEST_F(AdManagerTest, RewardedVideoNeedsTheNetworkAndAVideo) {
    struct Case {
        engine::Reachability network;
        bool available;
        int shown;
    };
    // The first row lacks the network, the second lacks the video, and only the third has both.
    // Any connection will do: Carrier is enough.
    const Case cases[] = {{engine::Reachability::None, true, 0},
                          {engine::Reachability::LocalNetwork, false, 0},
                          {engine::Reachability::Carrier, true, 1}};
    OpenLevelWithAds();
    for (const Case& c : cases) {
        ads_->calls.clear();
        // The facts of the running host are changed here, not network_, so the manager has to look
        // at the connection on each request.
        facts_->network = c.network;
        ads_->rewarded = c.available;
        Manager().ShowRewardedVideo();
        // The video is asked for in each row, even without a connection, as with the interstitial.
        EXPECT_EQ(ads_->Count("rewarded?"), 1);
        EXPECT_EQ(ads_->Count("show rewarded"), c.shown);
    }
}

TEST_F(AdManagerTest, PauseAndBannerCallsReachTheNetwork) {
    OpenLevelWithAds();
    // The window tells the application's pause; the manager passes it on.
    engine::ApplicationPause::Changed.Raise(true);
    engine::ApplicationPause::Changed.Raise(false);
    Ad::AdMediationManager::LoadBanner();
    Ad::AdMediationManager::ShowBanner();
    Ad::AdMediationManager::DestroyBanner();
    // Three banner calls make four entries: a hide comes between the load and the show.
    EXPECT_THAT(ads_->calls, ElementsAre("paused", "resumed", "load banner", "hide banner",
                                         "show banner", "destroy banner"));
}

}  // namespace
}  // namespace game_test
