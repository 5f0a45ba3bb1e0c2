#include "game/route/player_controller.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/input/pointer.hpp"
#include "game/flow/game_manager.hpp"
#include "game/route/enemy_shots.hpp"
#include "game/weapons/reload_animations.hpp"
#include "game/weapons/weapon_animations.hpp"

using engine::Time;

// Every handler this controller keeps on the static events, added when it starts
// and removed when it is destroyed.
void PlayerController::Subscribe(bool add) {
    auto bind = [this, add](engine::Event<>& event, void (PlayerController::*handler)()) {
        if (add)
            event.Add(this, handler);
        else
            event.Remove(this, handler);
    };
    bind(PlayerMovement::OnPlayerStopped, &PlayerController::PlayerStopped);
    bind(PlayerMovement::OnPlayerMoved, &PlayerController::PlayerMoved);
    bind(GunAnimation::OnReloadStart, &PlayerController::StartedReloading);
    bind(CrossbowAnimation::OnReloadStarted, &PlayerController::StartedReloading);
    bind(BowAnimation::OnReloadStarted, &PlayerController::StartedReloading);
    bind(GunAnimation::OnReloadStopped, &PlayerController::StoppedReloading);
    bind(CrossbowAnimation::OnReloadEnded, &PlayerController::StoppedReloading);
    bind(BowAnimation::OnReloadStopped, &PlayerController::StoppedReloading);
    bind(EnemyShots::OnEnemyShot, &PlayerController::GetShot);  // EnemyScript::OnEnemyShot
}

void PlayerController::OnStart() {
    Subscribe(true);
    if (engine::Object* container = WeaponContainer.Get()) {
        WeaponStartingPosition = container->transform.LocalPosition();
        WeaponStartingRotation = container->transform.LocalRotation();
    }
    Game = engine::FindFirst<GameManager>();
}

void PlayerController::OnDestroyed() {
    Subscribe(false);
}

// The weapon controller equips in its own start, which may come after ours (it
// runs later in the execution order, or later in the scene): by the first frame
// every start of the scene has run, so Automatic is the equipped weapon's.
void PlayerController::DecideOffset() {
    if (offset_decided_) return;
    offset_decided_ = true;
    if (!Weapon || !Weapon->Automatic) WeaponDirectionOffsetY = 0;
}

engine::Vec3 PlayerController::AimPoint() const {
    engine::Vec2 touch = engine::PointerInput::Of(GetObject().GetWorld()).Position();
    return {touch.x, touch.y + static_cast<float>(WeaponDirectionOffsetY), 0.0f};
}

bool PlayerController::Aim() {
    engine::Camera* camera = MainCamera.Get();
    if (!camera) return false;
    engine::Vec3 aim_point = AimPoint();
    WeaponDirection = camera->ScreenPointToRay({aim_point.x, aim_point.y});
    OnTapLocation.Raise(aim_point);
    if (engine::Object* container = WeaponContainer.Get())
        container->transform.SetForward(WeaponDirection.direction);
    return true;
}

// Outside `playing` the frame is skipped whole, releases included.
void PlayerController::OnFrame() {
    DecideOffset();
    if (GameManager::Status != GameStatus::playing) return;
    WeaponController* weapon = Weapon.Get();
    if (!weapon) return;
    const engine::PointerInput& pointer = engine::PointerInput::Of(GetObject().GetWorld());
    // A touch that began this frame counts as held even if it has already ended.
    if ((pointer.Held() || pointer.Down()) && !Reloading && weapon->Automatic) {
        if (Aim()) weapon->ShootAuto();
    }
    if (pointer.Down() && !Reloading && !weapon->Automatic && !MouseHeldDown) {
        StopAllRoutines();  // this touch replaces any pending or running return
        if (Aim()) {
            weapon->Shoot(WeaponDirection.direction);
            weapon->StopShooting();
        }
        StartRoutine(BackToStartingPosition());
        MouseHeldDown = true;
    }
    if (pointer.Up()) ReleasePointer();
}

void PlayerController::ReleasePointer() {
    WeaponController* weapon = Weapon.Get();
    MouseHeldDown = false;
    weapon->ReleaseAutomatic();
    if (weapon->Shooting) {
        weapon->StopShooting();
        StartRoutine(BackToStartingPosition());
    }
}

void PlayerController::SetRestPose() {
    if (engine::Object* container = WeaponContainer.Get()) {
        container->transform.SetLocalPosition(WeaponStartingPosition);
        container->transform.SetLocalRotation(WeaponStartingRotation);
    }
}

// Each step places the container where it should be at the end of the current
// frame; the last step of the loop reaches the fraction 1, the rest pose.
engine::Routine PlayerController::BackToStartingPosition() {
    float stay = GameManager::TimeScale != 1.0f ? TimeToStaySlowMotion : TimeToStay;
    co_await engine::WaitSeconds{stay};
    engine::Object* container = WeaponContainer.Get();
    if (!container) co_return;
    double starting_time = Time::Now();
    double current_time = starting_time;
    double time_diff = TimeToMoveBack;
    double ending_time = starting_time + time_diff;
    engine::Vec3 from_position = container->transform.LocalPosition();
    engine::Quat from_rotation = container->transform.LocalRotation();
    while (current_time < ending_time) {
        current_time = Time::Now() + Time::DeltaTime();
        auto fraction =
            static_cast<float>(std::clamp((current_time - starting_time) / time_diff, 0.0, 1.0));
        container = WeaponContainer.Get();
        if (!container) co_return;
        container->transform.SetLocalPosition(from_position +
                                              (WeaponStartingPosition - from_position) * fraction);
        container->transform.SetLocalRotation(
            engine::Nlerp(from_rotation, WeaponStartingRotation, fraction));
        co_await engine::NextFrame{};
    }
    // Without a swing (TimeToMoveBack 0 or less) the whole pose snaps back: a
    // weapon left turned to the last aim would point the next shot's model askew.
    SetRestPose();
    co_await engine::NextFrame{};
}

void PlayerController::GetShot() {
    ++time_shot;
    // One loss per level: a shot after the level is already lost changes nothing
    // (each further `gameover` would end the level again, ads and screens included).
    if (time_shot > AmountOfEnemyShotsBeforeDie && GameManager::Status != GameStatus::gameover)
        Die();
}

void PlayerController::Die() {
    GameManager::ChangeGameStatus(GameStatus::gameover);
}

void PlayerController::PlayerStopped() {
    PlayerMoving = false;
    if (WeaponController* weapon = Weapon.Get()) weapon->Idle();
    SetRestPose();
}

void PlayerController::PlayerMoved() {
    time_shot = 0;
    if (WeaponController* weapon = Weapon.Get()) weapon->StopShooting();
    StartRoutine(BackToStartingPosition());
    if (WeaponController* weapon = Weapon.Get()) weapon->Run();
}

// An automatic burst that is already running would go on firing at the weapon's
// own rate through the reload: it is stopped, and resumes once the reload ends
// while the finger is still down.
void PlayerController::StartedReloading() {
    Reloading = true;
    if (WeaponController* weapon = Weapon.Get()) weapon->AutomaticShooting = false;
}

void PlayerController::StoppedReloading() {
    Reloading = false;
}

void PlayerStats::OnStart() {
    PlayerAnimator = GetComponent<engine::Animator>();
}

void PlayerStats::TakeDamage(float damage) {
    Health -= damage;
    if (damage <= 0.0f) return;
    if (engine::Animator* animator = PlayerAnimator.Get()) animator->SetBool("die", true);
}
