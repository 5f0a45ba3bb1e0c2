/*
 * Adds one scene check that visits the scene's objects and hands each EnemyScript and EnemyLimb it
 * finds to a function of its own. Those functions only read the components and report through the
 * context, so a scene with warnings is left unchanged.
 */
#include "game/enemies/checks.hpp"

#include "engine/data/scene_checks.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/enemies/enemy_script.hpp"

namespace {

void CheckEnemy(const engine::SceneCheckContext& context, const EnemyScript& enemy) {
    const engine::Object& object = enemy.GetObject();
    const engine::Object* parent = object.Parent();
    // Only the immediate parent counts: an EnemyStage two levels up still gives the warning.
    if (!parent || !parent->GetComponent<EnemyStage>())
        context.Warn(object,
                     "an enemy that is not a direct child of an EnemyStage is never "
                     "woken or counted by a stage");
    if (!object.GetComponent<engine::Animator>())
        context.Warn(object, "an enemy without an Animator counts as cut on its first frame");
    if (enemy.Shooting && enemy.GunSound.empty())
        context.Warn(object, "Shooting is set but GunSound is empty: its shots are silent");
}

void CheckLimb(const engine::SceneCheckContext& context, const EnemyLimb& limb) {
    const engine::Object& object = limb.GetObject();
    if (!object.GetComponent<engine::RigidBody>())
        context.Warn(object, "a limb needs a RigidBody: bullets report their hits through it");
    // Either source is enough: an explicit EnemyObject, or an EnemyScript found by searching
    // upwards, at any height.
    if (!limb.EnemyObject && !object.GetComponentInParent<EnemyScript>())
        context.Warn(object, "a limb without EnemyObject and no EnemyScript above it hurts no one");
    if (limb.Torso && !limb.TorsoProxy)
        context.Warn(object, "Torso is set without a TorsoProxy: carrying arrows take the torso");
}

void CheckEnemies(const engine::SceneCheckContext& context) {
    context.scene.VisitObjects([&](engine::Object& object) {
        // An object may hold several of these components, and each is checked by itself.
        for (auto* enemy : object.GetComponents<EnemyScript>())
            CheckEnemy(context, *enemy);
        for (auto* limb : object.GetComponents<EnemyLimb>())
            CheckLimb(context, *limb);
        // True keeps the visit going; false would end it at this object.
        return true;
    });
}

}  // namespace

void AddEnemySceneChecks() {
    engine::SceneChecks::Add("enemies", CheckEnemies);
}
