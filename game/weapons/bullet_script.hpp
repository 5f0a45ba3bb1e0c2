#pragma once
// A pooled bullet flown by physics. It only reacts to contacts: an impact effect
// chosen by what it struck, and switching itself off 0.2 s of game time later,
// which hands it back to the pool. Struck objects decide what the hit does.
// With the effect it leaves a mark: `Mark` on the struck surface (a wall, the
// ground, a prop that does not move), or `BloodMark` where the shot, passing
// through an enemy, meets the wall behind it (within kBloodReach), or else on
// the ground behind it. Marks come from pools of at
// most `MaxMarks` each.

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/object_template.hpp"
#include "engine/core/routine.hpp"

class BulletScript : public engine::Component {
  public:
    static constexpr float kTurnOffSeconds = 0.2f;  // scaled time after a contact
    static constexpr float kBloodReach = 8.0f;      // metres behind an enemy a wall gets blood

    float Damage = 0.0f;
    bool RotationStabilized = false;
    engine::Ref<engine::Object> CurrentTransform;
    engine::TemplateRef Particle;       // struck anything but "Enemy" or "Bullet"
    engine::TemplateRef ParticleEnemy;  // struck "Enemy" or "Bullet"
    bool ParticleEveryHit = false;
    engine::TemplateRef Mark;       // on a struck surface that does not move
    engine::TemplateRef BloodMark;  // on the surface behind a struck enemy
    int32_t MaxMarks = 48;          // of each kind on at once
    bool Hit = false;               // an effect was shown since the bullet was last switched on

    // Called by whoever fires the bullet.
    void StabilizeRotation();

  protected:
    void OnEnabled() override;
    void OnFrame() override;
    void OnContact(const engine::Contact& contact) override;

  private:
    engine::Routine TurnOff();
    void ShowImpact(const engine::Contact& contact);
    void LeaveMark(const engine::Contact& contact, bool fleshy);
};
