#pragma once
// Holds the game status, tells every interested component when it changes, and
// owns slow motion: the engine's time scale is ramped over real time and, when
// asked, restored after a fixed real-time duration.
//
// One game manager serves all levels: the first one created marks its object to
// survive scene loads; any later one removes itself.

#include <functional>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_status.hpp"

class GameManager : public engine::Component {
  public:
    // `playing` at program start, until the game manager starts.
    static inline GameStatus Status = GameStatus::playing;
    static inline engine::Event<GameStatus> OnChangeGameStatus;
    static inline engine::Event<> OnChangeTimeScale;
    // A shared speed factor that sounds, animations and movement multiply into
    // their rates. Nothing changes it: slow motion reaches them through the
    // engine's time scale instead.
    static inline float TimeScale = 1.0f;
    static inline engine::Ref<GameManager> Instance;

    // Where the interstitial advertisement hooks in: called when the status
    // becomes `win` or `gameover` once the first game manager exists (the ad
    // services set it). It must return at once.
    static inline std::function<void()> InterstitialTrigger;

    // Sets the status (also when unchanged) and raises OnChangeGameStatus; on
    // `gameover` brings time back to normal over 0.1 s of real time.
    static void ChangeGameStatus(GameStatus status);
    // Moves the engine's time scale to `timescale` over `timeto_slow_down` seconds
    // of real time; when `duration` > 0 also restores 1.0 after `duration` real
    // seconds counted from this call. Returns at once. Needs a game manager.
    static void ChangeTimeScale(float timescale, float timeto_slow_down, float duration);

    // Program-start values, for tests.
    static void ResetStatics();

  protected:
    void OnCreated() override;
    void OnStart() override;

  private:
    void ChangeTimeScaleProxy(float timescale, float timeto_slow_down, float duration);
    engine::Routine ChangeTime(float timescale, float timetoslowdown);
    engine::Routine SlowMotionDuration(float duration);
    void SceneLoaded(engine::Scene& scene);
    // The interstitial trigger, added once by the first game manager and never removed.
    void HasTrackingScreenState(GameStatus status);
};

// Lets scene content (an animation event, a button) start a configured slow motion.
class GameOverSlowMoScript : public engine::Component {
  public:
    float SlowMotionScale = 0.0f;
    float TimeToSlowDown = 0.0f;
    float SLowMotionDuration = 0.0f;

    void TurnOnSlowMotion();
};
