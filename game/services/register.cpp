/*
 * Joins the service components and analytics to the rest of the game: one function registers the
 * component types, the other fills the hooks the game flow exposes. The hooks look up their
 * manager or host when they run, not when they are installed.
 */
#include "game/services/register.hpp"

#include "engine/core/world.hpp"
#include "engine/services/services.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/execution_order.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/services/ad_mediation_manager.hpp"
#include "game/services/main_scene_manager.hpp"
#include "game/services/remote_config_events.hpp"

namespace {

// Level start, win and loss, with the level's build index, for analytics.
void ReportLevelStatus(GameStatus status) {
    engine::ServiceHost* host = engine::Services::Current();
    engine::World* world = engine::World::TryCurrent();
    // Nothing here remembers the previous status, so each raise with `playing` logs level_start.
    if (!host || !world || status == GameStatus::pause) return;
    // Whatever is neither pause, playing nor win is reported as level_loss, so a status added to
    // GameStatus needs its own case here.
    const char* name = status == GameStatus::playing ? "level_start"
                       : status == GameStatus::win   ? "level_win"
                                                     : "level_loss";
    host->Events().LogEvent(name, {{"level", world->ActiveScene().BuildIndex()}});
}

}  // namespace

void RegisterServiceTypes(engine::TypeRegistry& registry) {
    registry.Component<Ad::AdMediationManager>("Ad.AdMediationManager")
        .ExecutionOrder(FrameOrder::AdMediationManager)
        .Operation("ShowInterstitialAd", &Ad::AdMediationManager::ShowInterstitialAd)
        .Operation("ShowRewardedVideo", &Ad::AdMediationManager::ShowRewardedVideo);
    registry.Component<Controllers::MainSceneManager>("Controllers.MainSceneManager")
        .Field("Progress", &Controllers::MainSceneManager::Progress);
}

void InstallServiceHooks() {
    // Instance is read at the moment of the trigger, so the hook may be installed before a manager
    // exists; until then the trigger does nothing.
    GameManager::InterstitialTrigger = [] {
        if (Ad::AdMediationManager* ads = Ad::AdMediationManager::Instance.Get())
            ads->ShowInterstitialAd();
    };
    GameSettings::StartupReports = [] {
        Analytics::InstallTrackerEvents::ConnectEvent();
        Analytics::SocialSdkEvents::ActivateApp();
        Analytics::RemoteConfigEvents::AppOpenEvent();
    };
    // Replaced, not added again, when a process runs several sessions.
    static engine::HandlerId level_reports = 0;
    // Zero stands for nothing added yet. Without the removal a second session would log each
    // status change twice.
    if (level_reports) GameManager::OnChangeGameStatus.Remove(level_reports);
    level_reports = GameManager::OnChangeGameStatus.Add(&ReportLevelStatus);
}
