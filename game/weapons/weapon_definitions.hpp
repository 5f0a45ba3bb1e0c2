#pragma once
// What a weapon is: one WeaponSO data asset per weapon the player can carry,
// shared read-only and compared by identity (std::shared_ptr<const WeaponSO>).
// The held model marks its muzzle with WeaponModel.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/object_template.hpp"
#include "engine/ui/sprite.hpp"

// How a weapon fires a single shot; automatic fire always takes the pooled path.
enum class WeaponType : int32_t { Bullet = 0, Arrow = 1, SlicingArrow = 2, Disc = 3 };

// Content limit of a weapon's AmmoPool and a magazine's Size: that many
// projectiles are copied when the weapon is equipped or the magazine starts.
inline constexpr int32_t kMaxPooledProjectiles = 1000;

class WeaponSO {
  public:
    // The weapon's picture on the shop's tile (a PNG file of the content folder).
    std::shared_ptr<const engine::Sprite> WeaponIcon;
    WeaponType Type = WeaponType::Bullet;
    // Must hold a WeaponModel somewhere in its tree to be able to fire.
    engine::TemplateRef WeaponModel;
    engine::TemplateRef Ammo;
    // The look of this weapon's projectile left in an enemy; may be none.
    engine::TemplateRef ArrowDummy;
    int32_t Price = 0;
    bool Automatic = false;
    int32_t BulletsPerMinute = 0;
    float AmmoSpeed = 0.0f;  // units per second
    // Equipping adds AmmoPool - 1 projectiles to the pool; also the recycling threshold.
    int32_t AmmoPool = 0;
    engine::TemplateRef PreviewModel;
    std::string WeaponID;
};

using WeaponRef = std::shared_ptr<const WeaponSO>;

// On the weapon model: its muzzle's forward axis is the firing direction.
class WeaponModel : public engine::Component {
  public:
    engine::Ref<engine::Object> Muzzle;
};

// The scene's stand-in muzzle; kept by the weapon controller, read by nothing.
class WeaponDummyScript : public engine::Component {
  public:
    engine::Ref<engine::Object> Muzzle;
};
