#pragma once
// Levels are scenes: build index 0 is the boot scene, 1 to N-1 the levels in
// playing order, in groups of five. Each level scene holds one LevelManager.

#include <cstdint>
#include <functional>

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"

class LevelManager : public engine::Component {
  public:
    // The build index this manager treats as current: the active scene's when
    // created, advanced by LoadNextLevel.
    int32_t current_index = 0;
    int32_t Current_Index() const { return current_index; }

    // The next level (wrapping from the last scene to build index 1), loaded at
    // the end of the frame. "CurrentLevel" is written only on entering the first
    // level of a group of five, and on the wrap.
    void LoadNextLevel();
    void ReloadLevel();
    int32_t GetRealIndex() const;     // active scene's build index - 1
    int32_t GetCurrentLevel() const;  // position of current_index in its group of five

  protected:
    void OnCreated() override;
};

// A persistent canvas with an operation that skips to the next level.
class HiddenCanvasScript : public engine::Component {
  public:
    static inline engine::Ref<HiddenCanvasScript> instance;
    engine::Ref<LevelManager> levels;

    void NextLevel();
    static void ResetStatics() { instance = nullptr; }

  protected:
    void OnCreated() override;
    void OnStart() override;
};

// Start-up, once per application run, before the first scene loads.
class GameSettings {
  public:
    // The start-up reports of the services go here, before the frame settings;
    // the services fill it in when they are built.
    static inline std::function<void()> StartupReports;
    static void OnStartup();
};
