#pragma once
// The turning stand on which the end-of-level window and the shop show a
// weapon in 3D, and the one-weapon offer that puts a configured weapon on it.
//
// The stand's model is drawn by the stand's interface camera, which sees only
// the stand's layer: ChangeWeapon gives the stand's layer to every object of the
// new model, so the main camera never draws it and the preview never draws the
// level.

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/image.hpp"
#include "game/weapons/weapon_definitions.hpp"

class ModelPreview : public engine::Component {
  public:
    WeaponRef Weapon;  // kept for data; nothing reads it
    engine::Ref<engine::Object> WeaponContainer;
    // Turning speed: 10 x RotationSpeed degrees per second of game time.
    float RotationSpeed = 0.0f;
    engine::Ref<engine::Object> CurrentModel;

    // Replaces the model on the stand by a copy of `weapon`'s PreviewModel (a
    // weapon without one leaves the stand empty).
    void ChangeWeapon(WeaponRef weapon);
    void TurnOn();
    void TurnOff();

  protected:
    void OnFrame() override;
};

// Puts its Weapon on the preview stand when the scene starts.
class WeaponOfferScript : public engine::Component {
  public:
    float Delay = 0.0f;
    engine::Ref<engine::Object> Image;
    engine::Ref<engine::Object> YesButton;
    engine::Ref<engine::Object> NoButton;
    WeaponRef Weapon;
    engine::Ref<ModelPreview> Preview;

  protected:
    void OnStart() override;
};
