#pragma once
// A barrel that explodes when a bullet strikes it or an arrow enters it. The
// explosion kills the standard enemies within its radius, tears every limb off
// the dismemberable enemies within it, sets off the other barrels within it
// after each one's own delay (so explosions chain), makes every rigid body of the
// scene that is not a barrel weigh 5 and pushes them away. The barrel is then no
// longer drawn; its object and colliders stay. Every distance test is strict.

#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object_template.hpp"
#include "engine/core/routine.hpp"
#include "engine/physics/rigid_body.hpp"

class EnemyScript;
class EnemyDismemberment;

class ExplosiveBarrel : public engine::Component {
  public:
    // What an explosion does to a standard enemy within the radius.
    static constexpr float kEnemyDamage = 1000.0f;
    // Every pushed body weighs this much from the first explosion on (kilograms).
    static constexpr float kBodyMass = 5.0f;

    // Raised once per explosion.
    static inline engine::Event<> OnExplosion;

    float ExplosionRadius = 0.0f;  // metres, for every effect
    float ExplosionForce = 0.0f;   // strength of the push at the centre
    float ExplosionDelay = 0.0f;   // seconds of scaled time, when another barrel sets it off
    std::vector<engine::Ref<engine::RigidBody>> Bodies;  // gathered again at each explosion
    engine::Ref<engine::RigidBody> rb;                   // kept for data; no behaviour reads it
    engine::Ref<engine::AudioSource> Source;
    // Everything of its kind active when the barrel was created, near or not:
    // the distance is tested at the explosion.
    std::vector<engine::Ref<EnemyScript>> NearByEnemies;
    std::vector<engine::Ref<ExplosiveBarrel>> NearByBarrels;  // this one included
    std::vector<engine::Ref<EnemyDismemberment>> Dismemberables;
    engine::TemplateRef Particle;  // explosion effect
    engine::ClipRef ExplosionSound;
    bool exploded = false;  // never cleared

    void Explode();
    // Explodes after ExplosionDelay.
    void ExplodeWithDelay();

  protected:
    void OnCreated() override;
    void OnContact(const engine::Contact& contact) override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    engine::Routine ExplosionDelayed();
    bool Within(const engine::Component& other) const;
    void PushBodies();
};
