#pragma once
// Turns the player's touches into shots and decides when the character dies.
// While the status is `playing` it aims the weapon container through the touched
// point, fires one shot per touch (or keeps an automatic weapon firing while the
// finger is down), reports each aimed touch, and swings the container back to its
// rest pose a moment after firing. Enemy shots since the character last set off
// are counted; one more than AmountOfEnemyShotsBeforeDie ends the level.

#include <cstdint>

#include "engine/animation/animator.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/flow/game_status.hpp"
#include "game/route/player_controller_hooks.hpp"
#include "game/route/player_movement.hpp"
#include "game/weapons/weapon_controller.hpp"

class GameManager;

class PlayerController : public engine::Component, public PlayerControllerHooks {
  public:
    // The aim point of every aimed touch, in screen pixels (z is 0), before the shot.
    static inline engine::Event<engine::Vec3> OnTapLocation;

    // Set by the scene -------------------------------------------------------
    engine::Ref<WeaponController> Weapon;
    engine::Ref<engine::Camera> MainCamera;
    engine::Ref<engine::Object> WeaponContainer;
    // Pixels added to the touch's height before aiming; kept only for an automatic
    // weapon (decided once, on the first frame, when the weapon has been equipped).
    int32_t WeaponDirectionOffsetY = 0;
    float TimeToMoveBack = 0.0f;        // seconds of scaled time for the swing back
    float TimeToStay = 0.0f;            // seconds of scaled time aimed before it
    float TimeToStaySlowMotion = 0.0f;  // in place of TimeToStay while TimeScale != 1
    int32_t AmountOfEnemyShotsBeforeDie = 0;

    // Working state (public for partners to read; no file sets it) -----------
    engine::Ref<PlayerMovement> Movement;  // read by nothing
    engine::Ray WeaponDirection{};
    engine::Vec3 WeaponStartingPosition{0.0f};  // rest pose, relative to the parent
    engine::Quat WeaponStartingRotation{engine::kIdentity};
    bool MovingWeapon = false;   // read by nothing
    bool PlayerMoving = false;   // read by nothing
    bool MouseHeldDown = false;  // the current touch has fired its single shot
    bool Reloading = false;
    int32_t time_shot = 0;  // enemy shots since the character last set off
    engine::Ref<GameManager> Game;

    // An enemy fired at the character; every shot is a hit.
    void GetShot();
    void Die();
    void PlayerStopped() override;
    void PlayerMoved();

  protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void Subscribe(bool add);
    void StartedReloading();
    void StoppedReloading();
    void DecideOffset();
    engine::Vec3 AimPoint() const;
    // Casts the ray through the aim point, reports it and turns the container;
    // false without a camera (nothing to aim through).
    bool Aim();
    void ReleasePointer();
    void SetRestPose();
    engine::Routine BackToStartingPosition();

    bool offset_decided_ = false;
};

// A health value on the character. Nothing in play calls TakeDamage: the
// character's death is decided by PlayerController::GetShot.
class PlayerStats : public engine::Component {
  public:
    float Health = 0.0f;
    engine::Ref<engine::Animator> PlayerAnimator;

    // Health -= damage; a positive damage also sets the animation boolean "die".
    void TakeDamage(float damage);

  protected:
    void OnStart() override;
};
