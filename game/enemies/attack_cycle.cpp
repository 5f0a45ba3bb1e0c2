/*
 * These helpers hold no state: an enemy component passes in its own Animator, Transform or clip
 * list and keeps the result itself. The animation helpers work as a chain of flags: StartRunning,
 * DrawWeapon, StartShot, then RepeatShot after a shot, with each step clearing what an earlier one
 * set so that two states are not requested at once. Live is the filter to apply to an Animator
 * handle before handing it to them.
 */
#include "game/enemies/attack_cycle.hpp"

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_manager.hpp"

namespace enemy_cycle {

engine::ClipRef PickClip(const std::vector<engine::ClipRef>& clips) {
    if (clips.empty()) return nullptr;
    // Relies on Range leaving out its upper bound: three clips give an index of 0, 1 or 2. An
    // empty list has no valid index, hence the return above.
    return clips[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(clips.size())))];
}

void AppendActiveBodies(engine::Object& object, std::vector<engine::Ref<engine::RigidBody>>& out) {
    for (engine::RigidBody* body : object.GetComponentsInChildren<engine::RigidBody>())
        out.emplace_back(body);
}

void Pursue(engine::Transform& transform, const engine::Object* player, float speed) {
    // LookAt also tilts the body towards a player standing higher or lower; zeroing the local x
    // angle below removes that tilt and keeps the heading.
    if (player) transform.LookAt(player->transform.Position());
    engine::Vec3 euler = transform.LocalEulerAngles();
    transform.SetLocalEulerAngles({0.0f, euler.y, euler.z});
    // The w of 0 makes this a direction, so the matrix's translation does not enter it. Translate
    // needs it in local axes because it moves in Space::Self.
    engine::Vec3 local_forward =
        engine::Vec3(transform.WorldToLocal() * engine::Vec4(transform.Forward(), 0.0f));
    // With TimeScale 0.5, speed 2.1 and a frame of 0.02 s the step is 0.5 x 3.0 x 0.02 = 0.03
    // units.
    float distance = GameManager::TimeScale * (speed + kBaseSpeed) * engine::Time::DeltaTime();
    transform.Translate(local_forward * distance, engine::Space::Self);
}

engine::Ref<engine::Object> PlayerOrTagged(engine::World& world,
                                           engine::Ref<engine::Object> given) {
    if (given) return given;
    std::vector<engine::Object*> tagged = world.FindObjectsWithTag("Player");
    return tagged.empty() ? engine::Ref<engine::Object>()
                          : engine::Ref<engine::Object>(tagged.front());
}

void StartRunning(engine::Animator& animator) {
    animator.SetBool("Run", true);
    animator.SetBool("Idle", false);
}

void DrawWeapon(engine::Animator& animator, bool shooting) {
    animator.SetBool("Idle", false);
    animator.SetBool("Run", false);
    animator.SetBool(shooting ? "TakeOut" : "Punch", true);
}

void StartShot(engine::Animator& animator) {
    animator.SetBool("TakeOut", false);
    animator.SetBool("Shoot", true);
}

void RepeatShot(engine::Animator& animator) {
    // The second test must stay an else: as a separate if it would see the "Shoot2" just set and
    // flip straight back.
    if (animator.GetBool("Shoot")) {
        animator.SetBool("Shoot", false);
        animator.SetBool("Shoot2", true);
    } else if (animator.GetBool("Shoot2")) {
        animator.SetBool("Shoot", true);
        animator.SetBool("Shoot2", false);
    }
}

engine::Object* CarryBy(const engine::ObjectTemplate& proxy, engine::Object& enemy,
                        engine::Object* stage_object, engine::Object& limb) {
    engine::Object* carrier = enemy.GetWorld().Instantiate(proxy, stage_object);
    // The carrier is placed before the enemy is attached; moved afterwards, it would drag the
    // enemy along.
    carrier->transform.SetPosition(limb.transform.Position());
    enemy.SetParent(carrier, true);
    return carrier;
}

void LeaveArrowCopy(const engine::ObjectTemplate& dummy, engine::Object& limb,
                    engine::Object& arrow) {
    engine::Object* copy = limb.GetWorld().Instantiate(dummy, arrow.transform.Position(),
                                                       arrow.transform.Rotation(), &limb);
    copy->transform.SetLocalScale(copy->transform.LocalScale() * kArrowDummyScale);
}

engine::Animator* Live(const engine::Ref<engine::Animator>& animator) {
    engine::Animator* live = animator.Get();
    return live && !live->IsDestroyRequested() ? live : nullptr;
}

}  // namespace enemy_cycle
