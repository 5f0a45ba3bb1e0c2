// The ad manager and the interstitial trigger, against a recording network.

#include <gmock/gmock.h>

#include "engine/audio/audio_source.hpp"
#include "services_game_fixture.hpp"

namespace game_test {
namespace {

using testing::ElementsAre;

class AdManagerTest : public ServicesWorld {
  protected:
    // A level with the game manager, and the ad manager as if the boot scene had run.
    void OpenLevelWithAds(int level = 1) {
        StartServices();
        Make("Ads")->AddComponent<Ad::AdMediationManager>();
        ASSERT_TRUE(World().LoadSceneNow(level));
        Step();
        ads_->calls.clear();
    }
    Ad::AdMediationManager& Manager() { return *Ad::AdMediationManager::Instance.Get(); }
};

TEST_F(AdManagerTest, ItInitialisesWithTheAppKeyAndSurvivesSceneLoads) {
    StartServices();
    Make("Ads")->AddComponent<Ad::AdMediationManager>();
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
    network_ = engine::Reachability::None;
    OpenLevelWithAds();
    ads_->ready = true;
    GameManager::ChangeGameStatus(GameStatus::win);
    EXPECT_THAT(ads_->calls, ElementsAre("ready?")) << "both are asked, nothing is shown";
    EXPECT_FALSE(Manager()._isRepeatInterstitialAd);
}

TEST_F(AdManagerTest, AShownInterstitialIsFollowedByASecondOneWithTheSoundOff) {
    OpenLevelWithAds();
    engine::AudioListener::SetVolume(1.0f);
    ads_->ready = true;
    GameManager::ChangeGameStatus(GameStatus::win);
    EXPECT_THAT(ads_->calls, ElementsAre("ready?", "show"));
    EXPECT_TRUE(Manager()._isRepeatInterstitialAd);
    EXPECT_EQ(engine::AudioListener::Volume(), 1.0f) << "the first is shown with the sound on";

    ads_->InterstitialClosed().Raise();
    EXPECT_EQ(ads_->calls.back(), "load");
    ads_->ready = true;
    ads_->InterstitialReady().Raise();
    EXPECT_EQ(ads_->calls.back(), "show");
    EXPECT_FALSE(Manager()._isRepeatInterstitialAd);
    EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);

    ads_->InterstitialClosed().Raise();
    EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
    ads_->ready = true;
    ads_->InterstitialReady().Raise();
    EXPECT_EQ(ads_->Count("show"), 2) << "the third waits for the next request";
    EXPECT_EQ(ads_->Count("load"), 2);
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
    const Case cases[] = {{engine::Reachability::None, true, 0},
                          {engine::Reachability::LocalNetwork, false, 0},
                          {engine::Reachability::Carrier, true, 1}};
    OpenLevelWithAds();
    for (const Case& c : cases) {
        ads_->calls.clear();
        facts_->network = c.network;
        ads_->rewarded = c.available;
        Manager().ShowRewardedVideo();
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
    EXPECT_THAT(ads_->calls, ElementsAre("paused", "resumed", "load banner", "hide banner",
                                         "show banner", "destroy banner"));
}

}  // namespace
}  // namespace game_test
