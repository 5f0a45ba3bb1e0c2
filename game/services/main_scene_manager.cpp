/*
 * Starts the game from the boot scene: an interstitial is requested first, then the level load is
 * handed to SetRemoteConfig as its callback, so it waits for the configuration step. That callback
 * can run inside OnStart when nothing needs fetching. The progress bar only mirrors elapsed time
 * and decides nothing.
 */
#include "game/services/main_scene_manager.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/services/services.hpp"
#include "engine/storage/store.hpp"
#include "engine/ui/image.hpp"
#include "game/services/ad_mediation_manager.hpp"
#include "game/services/remote_config_events.hpp"

namespace Controllers {

void MainSceneManager::OnStart() {
    Ad::AdMediationManager::LoadInterstitialAd();
    Analytics::RemoteConfigEvents::SetRemoteConfig(&MainSceneManager::LoadSceneByFirstIndex);
}

void MainSceneManager::OnFrame() {
    waited_seconds_ += engine::Time::RealDeltaTime();
    engine::Image* bar = Progress.Get();
    if (!bar) return;
    engine::ServiceHost* host = engine::Services::Current();
    double timeout = host ? host->Settings().fetch_timeout_seconds : 1.0;
    // With a timeout of 4 seconds, 1 second waited fills 0.25; min holds the bar at full when the
    // wait runs longer.
    bar->SetFillAmount(static_cast<float>(std::min(1.0, waited_seconds_ / timeout)));
}

void MainSceneManager::LoadSceneByFirstIndex() {
    engine::World& world = engine::World::Current();
    int32_t index =
        engine::Store::HasKey("CurrentLevel") ? engine::Store::GetInt("CurrentLevel") : 1;
    // With 6 scenes in the build list the accepted range is 1 to 5, so a stored 6 becomes 1.
    int32_t last = static_cast<int32_t>(world.BuildList().size()) - 1;
    // A stored index from an older build with more levels, or a damaged store,
    // must not leave the player on the loading screen.
    if (index < 1 || index > last) {
        engine::Log::Warning("the stored level " + std::to_string(index) +
                             " is not in this build; starting at level 1");
        index = 1;
    }
    world.LoadScene(index);
}

}  // namespace Controllers
