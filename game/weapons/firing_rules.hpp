#pragma once
// The firing rules that the weapon controller and the per-weapon firing
// component share: the projectile pool's two-index rule, arrows and discs made
// per shot, the muzzle flash, the hand of a disc thrower and automatic fire.

#include <cstdint>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/object_template.hpp"
#include "engine/render/particle_effect.hpp"

namespace firing {

// A pool of projectiles and its two indices: `current_index` names the slot the
// next shot fires, `lower_index` the slot it recycles. `threshold` is P of the
// recycling rule.
struct PoolShot {
    std::vector<engine::Ref<engine::Object>>& bullets;
    int32_t& current_index;
    int32_t& lower_index;
    int32_t threshold;
    float speed;  // launch speed, units per second along the projectile's forward axis
};

// One pooled shot from `muzzle`, raising `shot` first. With an empty pool or
// no muzzle nothing is raised or fired (false).
bool FirePooled(PoolShot pool, engine::Object* muzzle, engine::Event<>& shot);

// A new arrow or disc at the muzzle, kinematic and launched at `speed`, after
// raising `shot`; nullptr (nothing raised) without a template or a muzzle.
engine::Object* LaunchArrow(const engine::TemplateRef& ammo, engine::Object* muzzle, float speed,
                            engine::Event<>& shot);

// Turns the flash along the muzzle, switches it on and plays its effect.
// Nothing switches the flash off again: the effect ends by itself.
void PlayMuzzleFlash(engine::Object* flash, const engine::Object* muzzle,
                     engine::ParticleEffect* particle);

// The disc thrower's hand: "Throw" on a shot, "Idle" when the throw has ended.
void StartThrow(engine::Animator* hand);
void EndThrow(engine::Animator* hand);

// Automatic fire's state, kept by its owner under these names.
struct AutomaticFire {
    bool& first_shot;
    float& time_passed;  // game time since the last timed shot; carried into the next burst
    float period;        // seconds between shots
};

// One frame of automatic fire: an opening shot, then one whenever the
// accumulated time exceeds the period (strictly), dropping the excess so each
// interval rounds up to whole frames. Returns the number of shots to fire.
int StepAutomaticFire(bool automatic_shooting, AutomaticFire state, float frame_seconds);

}  // namespace firing
