/*
 * Three independent components that dress a level. PlayerSounds reacts to the static footstep
 * event, which it joins at start and must leave when destroyed, while the fog and the sun move a
 * little each frame, scaled by game time.
 */
#include "game/route/ambience.hpp"

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "game/route/player_controller.hpp"
#include "game/route/player_movement.hpp"

void PlayerSounds::OnStart() {
    Source = GetObject().GetComponent<engine::AudioSource>();
    PlayerMovement::OnFootStep.Add(this, &PlayerSounds::PlayFootStep);
}

void PlayerSounds::OnDestroyed() {
    PlayerMovement::OnFootStep.Remove(this, &PlayerSounds::PlayFootStep);
}

// With no clip there is nothing to choose from: silence rather than a bad index.
void PlayerSounds::PlayFootStep() {
    engine::AudioSource* source = Source.Get();
    if (!source || FootSteps.empty()) return;
    // The index is used unchecked, so this relies on Range leaving out its upper bound.
    int choice = engine::Random::Range(0, static_cast<int>(FootSteps.size()));
    source->PlayOneShot(FootSteps[static_cast<std::size_t>(choice)]);
}

void FogScript::OnCreated() {
    // Looked up once; without a PlayerController, Player stays empty and the fog does not move.
    if (PlayerController* controller = GetObject().GetWorld().FindFirst<PlayerController>())
        Player = &controller->GetObject();
}

void FogScript::OnFrame() {
    const engine::Object* player = Player.Get();
    if (!player) return;
    engine::Transform& fog = GetObject().transform;
    engine::Vec3 here = fog.Position();
    // Only the height differs from the current position, so x and z have nothing to follow. A
    // character at height 12 gives a target of 7.
    engine::Vec3 target{here.x, player->transform.Position().y - kDepthBelowPlayer, here.z};
    // Speed must persist between frames, because the smoothing continues from the velocity of the
    // previous one.
    fog.SetPosition(
        engine::SmoothDamp(here, target, Speed, kSmoothSeconds, engine::Time::DeltaTime(), -1.0f));
}

void SunRotation::OnFrame() {
    GetObject().transform.Rotate(engine::Vec3{0, 0, 1},
                                 kDegreesPerSecond * engine::Time::DeltaTime());
}
