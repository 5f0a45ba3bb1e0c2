/*
 * Moves the game from one level scene to the next and stores progress at the start of each group
 * of five. LevelManager counts from its own current_index, while HiddenCanvasScript only forwards
 * a skip request to whichever manager it can find. GameSettings applies the frame settings at
 * start-up.
 */
#include "game/flow/level_manager.hpp"

#include "engine/core/time.hpp"
#include "engine/storage/store.hpp"

namespace {

// Counts the boot scene too, so the last valid build index is one less.
int32_t SceneCount() {
    return static_cast<int32_t>(engine::World::Current().BuildList().size());
}

}  // namespace

void LevelManager::OnCreated() {
    current_index = GetObject().GetWorld().ActiveScene().BuildIndex();
}

void LevelManager::LoadNextLevel() {
    engine::World& world = GetObject().GetWorld();
    if (current_index < SceneCount() - 1) {
        int32_t previous = current_index;
        current_index = previous + 1;
        // Leaving level 5 stores 6, the first of the second group; leaving level 6 stores nothing.
        if (previous % 5 == 0) engine::Store::SetInt("CurrentLevel", current_index);
        world.LoadScene(current_index);
        return;
    }
    // Wraps to 1 rather than 0, which is the boot scene.
    current_index = 1;
    engine::Store::SetInt("CurrentLevel", 1);
    world.LoadScene(1);
}

void LevelManager::ReloadLevel() {
    GetObject().GetWorld().LoadScene(current_index);
}

int32_t LevelManager::GetRealIndex() const {
    return GetObject().GetWorld().ActiveScene().BuildIndex() - 1;
}

int32_t LevelManager::GetCurrentLevel() const {
    // The boot scene gives -1. Build index 5 gives 4, and 6 starts again at 0.
    if (current_index == 0) return -1;
    int32_t zero_based = current_index - 1;
    return zero_based <= 4 ? zero_based : zero_based % 5;
}

void HiddenCanvasScript::OnCreated() {
    if (!instance) {
        instance = this;
    } else {
        engine::Destroy(&GetObject());
    }
    levels = engine::FindFirst<LevelManager>();
}

void HiddenCanvasScript::OnStart() {
    GetObject().GetWorld().MarkPersistent(&GetObject());
}

void HiddenCanvasScript::NextLevel() {
    // The canvas outlives the scene it was made in; once that scene's level
    // manager is gone, the one of the scene now loaded takes its place.
    if (!levels) levels = engine::FindFirst<LevelManager>();
    if (LevelManager* manager = levels.Get()) manager->LoadNextLevel();
}

void GameSettings::OnStartup() {
    // Calling an empty std::function throws, so the hook is tested first.
    if (StartupReports) StartupReports();
    engine::Time::SetTargetFrameRate(60);
    engine::Time::SetVSyncCount(0);
}
