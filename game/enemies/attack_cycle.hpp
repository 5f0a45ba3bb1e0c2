#pragma once
// The steps every kind of enemy shares: picking a sound, running at the player,
// drawing its weapon and repeating its shot. Each enemy component keeps its own
// fields and calls these with them.

#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/object_template.hpp"
#include "engine/physics/rigid_body.hpp"

namespace enemy_cycle {

// Added to an enemy's Speed: units per second of scaled time.
inline constexpr float kBaseSpeed = 0.9f;

// One clip of `clips` drawn uniformly from the game's stream, or none from an empty list.
engine::ClipRef PickClip(const std::vector<engine::ClipRef>& clips);

// The rigid bodies on active objects of `object`'s tree, in tree order.
void AppendActiveBodies(engine::Object& object, std::vector<engine::Ref<engine::RigidBody>>& out);

// One frame of pursuit: faces `player` (when there is one), upright, and steps
// along its own forward axis by (speed + kBaseSpeed) x GameManager::TimeScale per second.
void Pursue(engine::Transform& transform, const engine::Object* player, float speed);

// The player the stage handed over, or when it had none the first object tagged "Player".
engine::Ref<engine::Object> PlayerOrTagged(engine::World& world, engine::Ref<engine::Object> given);

// "Run" on, "Idle" off.
void StartRunning(engine::Animator& animator);
// "Idle" and "Run" off, then "TakeOut" (a gun) or "Punch" on.
void DrawWeapon(engine::Animator& animator, bool shooting);
// "TakeOut" off, "Shoot" on.
void StartShot(engine::Animator& animator);
// Flips "Shoot" and "Shoot2", which makes the controller play the shot again;
// nothing when neither is on.
void RepeatShot(engine::Animator& animator);

// Arrow copies are authored for a rig scaled 100 times; the copy undoes it.
inline constexpr float kArrowDummyScale = 0.01f;

// The carrier of an enemy that an arrow takes along: a copy of `proxy` under
// `stage_object`, at `limb`; the enemy becomes its child, keeping its placement.
engine::Object* CarryBy(const engine::ObjectTemplate& proxy, engine::Object& enemy,
                        engine::Object* stage_object, engine::Object& limb);
// A copy of `dummy` where `arrow` is, under `limb`, scaled by kArrowDummyScale.
void LeaveArrowCopy(const engine::ObjectTemplate& dummy, engine::Object& limb,
                    engine::Object& arrow);

// The Animator while it is there to drive: gone once destruction was asked for.
engine::Animator* Live(const engine::Ref<engine::Animator>& animator);

}  // namespace enemy_cycle
