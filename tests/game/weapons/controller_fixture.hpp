#pragma once
// A level with a weapon controller on a hand object, its model container and
// muzzle flash, and weapons built in code: box models with a muzzle 0.5 ahead,
// pooled rounds that journal their slot switching on and off, or arrows.

#include <functional>
#include <string>
#include <utility>

#include "engine/render/particle_effect.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/bullet_script.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "weapons_fixture.hpp"

namespace game_test {

// Journals each pooled projectile switching on and off, by its pool slot.
class SlotProbe : public engine::Component {
  public:
    int32_t slot = -1;

  protected:
    void OnEnabled() override { testing_support::Note(std::to_string(slot) + ":on"); }
    void OnDisabled() override { testing_support::Note(std::to_string(slot) + ":off"); }
};

class ControllerTest : public WeaponsWorld {
  protected:
    explicit ControllerTest(double frame_seconds = 1.0 / 64.0) {
        world_.reset();  // first: a world restores the current one when it goes
        UseExactFrames(frame_seconds);
        game_ = MakeGameManager();
        WeaponController::WeaponShot.Add([this] { ++shots_; });
        level_ = Make("Level");
        level_->SetActive(false);
        Make("Container", level_)->AddComponent<ModelContainer>();
        engine::Object* flash = Make("Flash", level_);
        flash->AddComponent<MuzzleFlash>();  // found only while active, as in a scene
        Make("Flash Effect", flash)->AddComponent<engine::ParticleEffect>()->PlayOnEnable = false;
        hand_ = Make("Hand", level_);
        hand_->transform.SetPosition({0, 1, 0});
        controller_ = hand_->AddComponent<WeaponController>();
    }

    // A weapon whose model is a box with a muzzle child 0.5 ahead; `model_extra`
    // adds components to the model's root.
    std::shared_ptr<WeaponSO> Weapon(WeaponType type, int32_t pool,
                                     const std::function<void(engine::Object&)>& model_extra = {}) {
        auto weapon = std::make_shared<WeaponSO>();
        weapon->Type = type;
        weapon->AmmoPool = pool;
        weapon->AmmoSpeed = 30.0f;
        weapon->BulletsPerMinute = 600;
        auto model = World().CreateTemplate("Model");
        engine::Object* muzzle = model->CreateObject("Muzzle", &model->Root());
        muzzle->transform.SetLocalPosition({0, 0, 0.5f});
        model->Root().AddComponent<WeaponModel>()->Muzzle = muzzle;
        if (model_extra) model_extra(model->Root());
        weapon->WeaponModel = model;
        weapon->Ammo =
            type == WeaponType::Arrow || type == WeaponType::Disc ? ArrowAmmo() : BulletAmmo();
        return weapon;
    }

    engine::TemplateRef BulletAmmo() {
        auto ammo = World().CreateTemplate("Round");
        engine::Object& root = ammo->Root();
        root.SetTag("Bullet");
        root.AddComponent<engine::RigidBody>()->UseGravity = false;
        root.AddComponent<engine::SphereCollider>()->Radius = 0.05f;
        root.AddComponent<BulletScript>();
        root.AddComponent<SlotProbe>();
        return ammo;
    }

    engine::TemplateRef ArrowAmmo() {
        auto ammo = World().CreateTemplate("Bolt");
        engine::Object& root = ammo->Root();
        root.SetTag("Arrow");
        root.AddComponent<engine::RigidBody>();
        root.AddComponent<engine::BoxCollider>()->IsTrigger = true;
        root.AddComponent<ArrowScript>();
        return ammo;
    }

    void Begin(WeaponRef weapon) {
        controller_->DefaultWeapon = std::move(weapon);
        level_->SetActive(true);
        Step();
        NumberSlots();
    }

    void NumberSlots() {
        for (std::size_t i = 0; i < controller_->Bullets.size(); ++i)
            controller_->Bullets[i]->GetComponent<SlotProbe>()->slot = static_cast<int32_t>(i);
    }

    // One tap as the player controller makes it.
    void Tap() {
        controller_->Shoot({0, 0, 1});
        controller_->StopShooting();
    }

    // The slot a tap fired (the active projectile at the muzzle) and the slot it
    // switched off first, or -1.
    std::pair<int, int> TapAndSee() {
        for (auto& projectile : controller_->Bullets)
            projectile->transform.SetPosition({0, -100, 0});
        testing_support::Journal().clear();
        Tap();
        int fired = -1;
        engine::Vec3 muzzle = controller_->Muzzle->transform.Position();
        for (std::size_t i = 0; i < controller_->Bullets.size(); ++i) {
            engine::Object* p = controller_->Bullets[i].Get();
            if (p->ActiveSelf() && glm::distance(p->transform.Position(), muzzle) < 1e-4f)
                fired = static_cast<int>(i);
        }
        int recycled = -1;
        for (const std::string& line : testing_support::Journal())
            if (line.ends_with(":off")) recycled = std::stoi(line);
        return {fired, recycled};
    }

    int ArrowCount() { return static_cast<int>(World().FindAll<ArrowScript>().size()); }

    GameManager* game_ = nullptr;
    engine::Object* level_ = nullptr;
    engine::Object* hand_ = nullptr;
    WeaponController* controller_ = nullptr;
    int shots_ = 0;
};

}  // namespace game_test
