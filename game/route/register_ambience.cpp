/*
 * Registers the progress bar, footstep, fog and sun components, giving fields only to the first
 * two.
 */
#include "game/route/register_ambience.hpp"

#include "game/route/ambience.hpp"
#include "game/route/player_progress.hpp"

void RegisterProgressAndAmbienceTypes(engine::TypeRegistry& registry) {
    // The others are found when it is created: Waypoints, Levels, Weapons.
    registry.Component<PlayerProgress>()
        .Field("Progress", &PlayerProgress::Progress)
        .Field("Percentage", &PlayerProgress::Percentage)
        .Field("CurrentProgress", &PlayerProgress::CurrentProgress);
    // PlayFootStep is registered as an operation, so it can be called by name like the movement's
    // FootStep.
    registry.Component<PlayerSounds>()
        .Field("FootSteps", &PlayerSounds::FootSteps)
        .Operation("PlayFootStep", &PlayerSounds::PlayFootStep);
    registry.Component<FogScript>();
    registry.Component<SunRotation>();
}
