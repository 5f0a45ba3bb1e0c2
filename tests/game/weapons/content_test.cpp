// The weapon roster in content/weapons loads cleanly and each weapon can fire
// the way its type says.

#include <gmock/gmock.h>

#include "engine/animation/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/kits/register.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/bullet_script.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "weapons_fixture.hpp"

namespace game_test {
namespace {

class WeaponContentTest : public WeaponsWorld {
  protected:
    WeaponContentTest() {
        engine::RegisterRenderTypes(engine::TypeRegistry::Global());
        engine::RegisterAnimationTypes(engine::TypeRegistry::Global());
        engine::RegisterAudioTypes(engine::TypeRegistry::Global());
        engine::RegisterKitTypes(engine::TypeRegistry::Global());  // the slicing arrow's blade
    }
};

TEST_F(WeaponContentTest, RosterLoadsAndEachWeaponCanFire) {
    struct Case {
        const char* file;
        WeaponType type;
        bool automatic;
        bool arrow_copy;
    };
    const Case cases[] = {
        {"weapons/pistol.json", WeaponType::Bullet, false, false},
        {"weapons/rifle.json", WeaponType::Bullet, true, false},
        {"weapons/crossbow.json", WeaponType::Arrow, false, true},
        {"weapons/bow.json", WeaponType::Arrow, false, false},
        {"weapons/disc_thrower.json", WeaponType::Disc, false, false},
        {"weapons/slicer.json", WeaponType::SlicingArrow, false, false},
    };
    engine::ContentLibrary content(World(), RAILSTRIKE_CONTENT);
    engine::Problems problems;
    ASSERT_TRUE(content.LoadProject(problems));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto weapon = content.LoadAsset<WeaponSO>(c.file, problems);
        ASSERT_NE(weapon, nullptr);
        EXPECT_THAT(problems.Formatted(), testing::IsEmpty());
        EXPECT_EQ(weapon, content.LoadAsset<WeaponSO>(c.file, problems));  // one per file
        EXPECT_EQ(weapon->Type, c.type);
        EXPECT_EQ(weapon->Automatic, c.automatic);
        EXPECT_EQ(weapon->ArrowDummy != nullptr, c.arrow_copy);
        EXPECT_FALSE(weapon->WeaponID.empty());
        ASSERT_NE(weapon->WeaponModel, nullptr);
        auto* model = weapon->WeaponModel->Root().GetComponentInChildren<WeaponModel>(true);
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->Muzzle);
        ASSERT_NE(weapon->Ammo, nullptr);
        const engine::Object& ammo = weapon->Ammo->Root();
        EXPECT_NE(ammo.GetComponent<engine::RigidBody>(), nullptr);
        if (c.type == WeaponType::Bullet) {
            EXPECT_NE(ammo.GetComponent<BulletScript>(), nullptr);
            EXPECT_GE(weapon->AmmoPool, 2);
        } else {
            EXPECT_NE(ammo.GetComponent<ArrowScript>(), nullptr);
        }
        if (c.type == WeaponType::SlicingArrow) {
            EXPECT_GE(weapon->AmmoPool, 2);
        }
        if (c.type == WeaponType::Arrow) {
            bool gate =
                weapon->WeaponModel->Root().GetComponentInChildren<CrossbowAnimation>(true) ||
                weapon->WeaponModel->Root().GetComponentInChildren<BowAnimation>(true);
            EXPECT_TRUE(gate);
        }
    }
}

}  // namespace
}  // namespace game_test
