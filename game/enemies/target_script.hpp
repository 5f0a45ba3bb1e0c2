#pragma once
// A shooting target: a board that lies flat until the player reaches its stage,
// swings up, and swings back down when a bullet strikes it. It takes part in
// its EnemyStage like an enemy: the stage wakes it, and a fallen target is
// removed from the stage. The stage lists the target object's parent (for the
// level's first target, with its hint icon, the parent or the grandparent).
//
// The board (TargetContainer) turns about its x axis: 90 degrees is flat, 0 upright.

#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "game/flow/game_manager.hpp"
#include "game/route/stage_entries.hpp"
#include "game/route/waypoints.hpp"

class TargetScript : public engine::Component, public StageTarget {
  public:
    static constexpr float kFlatDegrees = 90.0f;
    static constexpr float kUprightDegrees = 0.0f;

    // Raised when a struck target has fallen.
    static inline engine::Event<> OnTargetHit;

    bool FirstTarget = false;  // the level's first target: shows its hint icon in play
    engine::Ref<engine::Object> FirstTargetIcon;
    engine::Ref<engine::Object> TargetContainer;  // the board
    float time_before_player = 0.0f;              // seconds of scaled time before the swing up
    float rotation_time_up = 0.0f;                // seconds
    float rotation_time_down = 0.0f;              // seconds
    bool rotating = false;                        // a swing, or the wait before one, is under way
    bool working = false;  // can still be struck: from scene start to its fall
    engine::Ref<EnemyStage> Stage;
    engine::Ref<engine::AudioSource> Source;
    std::vector<engine::ClipRef> HitSounds, ErectSounds, HiltSounds;

    // StageTarget: the player has arrived at the stage.
    void Erect() override;
    // Handler of GameManager::OnChangeGameStatus. It shows the icon at every
    // change to playing, also after the target fell: the game does so.
    void ToggleIcon(GameStatus status);
    void ErectTargetSound();
    void HitTargetSound();
    void HiltTargetSound();

  protected:
    void OnStart() override;
    void OnDestroyed() override;
    void OnContact(const engine::Contact& contact) override;

  private:
    // -1 swings the board up, +1 down after a hit.
    engine::Routine RotateContainer(int direction);
    void Fallen();
    void PlayOne(const std::vector<engine::ClipRef>& clips);

    bool listening_ = false;
};

// Another way to sound a target: the rising and falling sounds go round the
// audio sources below its object in turn.
class TargetSounds : public engine::Component {
  public:
    std::vector<engine::ClipRef> HitSounds, ErectSounds, HiltSounds;
    std::vector<engine::Ref<engine::AudioSource>> TargetProxy;  // every source but the own
    engine::Ref<engine::AudioSource> Source;                    // the object's own
    int32_t current_index = 0;

    void ErectTarget();
    void HitTarget();
    void HiltTarget();

  protected:
    void OnStart() override;

  private:
    void PlayOnNextProxy(const std::vector<engine::ClipRef>& clips);
};
