#pragma once
// Level scenes built in code for the progression: a boot scene and levels that
// each hold a level manager, a weapon controller on a hand and, optionally, the
// weapon unlocking and the player record. Weapons are definitions without
// models, made once, so that every level refers to the same ones.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../flow/flow_fixture.hpp"
#include "game/progression/player_data.hpp"
#include "game/progression/register.hpp"
#include "game/progression/weapon_unlocking.hpp"
#include "game/weapons/weapon_controller.hpp"

namespace game_test {

class ProgressionWorld : public GameWorld {
  protected:
    ProgressionWorld() {
        RegisterProgressionTypes(engine::TypeRegistry::Global());
        pistol_ = Weapon("pistol");
        rifle_ = Weapon("rifle");
        crossbow_ = Weapon("crossbow");
        bow_ = Weapon("bow");
    }

    static WeaponRef Weapon(const std::string& id) {
        auto weapon = std::make_shared<WeaponSO>();
        weapon->WeaponID = id;
        return weapon;
    }

    // Configures each level's weapon unlocking; the default: the pistol carried,
    // rifle, crossbow and bow to unlock, four levels to a bar.
    std::function<void(WeaponUnlocking&, int build_index)> configure_ =
        [this](WeaponUnlocking& unlocking, int) {
            unlocking.DefaultWeapon = pistol_;
            unlocking.Weapons = {rifle_, crossbow_, bow_};
            unlocking.N = 4;
        };
    bool with_unlocking_ = true;

    // A boot scene and `levels` level scenes.
    void UseLevels(int levels) {
        std::vector<engine::SceneSource> scenes;
        scenes.push_back({"boot", "", [](engine::Scene&, auto&) { return true; }});
        for (int i = 1; i <= levels; ++i)
            scenes.push_back(
                {"level" + std::to_string(i), "", [this, i](engine::Scene& scene, auto&) {
                     BuildLevel(scene, i);
                     return true;
                 }});
        World().SetBuildList(std::move(scenes));
    }

    void BuildLevel(engine::Scene& scene, int build_index) {
        scene.CreateObject("Level")->AddComponent<LevelManager>();
        scene.CreateObject("Hand")->AddComponent<WeaponController>();
        if (!with_unlocking_) return;
        auto* unlocking = scene.CreateObject("Progress")->AddComponent<WeaponUnlocking>();
        configure_(*unlocking, build_index);
    }

    // Loads the level and runs its first frame (the scene start).
    void Open(int build_index) {
        ASSERT_TRUE(World().LoadSceneNow(build_index));
        Step();
    }

    WeaponUnlocking& Unlocking() { return *World().FindFirst<WeaponUnlocking>(); }
    WeaponController& Controller() { return *World().FindFirst<WeaponController>(); }

    static std::vector<std::string> Ids(const std::vector<WeaponRef>& weapons) {
        std::vector<std::string> ids;
        for (const WeaponRef& weapon : weapons)
            ids.push_back(weapon ? weapon->WeaponID : "none");
        return ids;
    }

    WeaponRef pistol_, rifle_, crossbow_, bow_;
};

}  // namespace game_test
