// The weapon roster in content/weapons loads cleanly and each weapon can fire
// the way its type says.

#include <gmock/gmock.h>

#include "controller_fixture.hpp"
#include "engine/animation/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "engine/input/pointer.hpp"
#include "engine/kits/register.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/bullet_script.hpp"
#include "game/weapons/weapon_controller.hpp"

namespace game_test {
namespace {

// What the shipped weapon files name besides the weapons' own types.
void RegisterContentTypes() {
    // Loading resolves type names through this global registry, so these calls come before a
    // ContentLibrary opens the project.
    engine::RegisterRenderTypes(engine::TypeRegistry::Global());
    engine::RegisterAnimationTypes(engine::TypeRegistry::Global());
    engine::RegisterAudioTypes(engine::TypeRegistry::Global());
    engine::RegisterKitTypes(engine::TypeRegistry::Global());  // the slicing arrow's blade
}

class WeaponContentTest : public WeaponsWorld {
  protected:
    WeaponContentTest() { RegisterContentTypes(); }
};

// Walks the whole roster as one table, so a new weapon needs only a new row. Checks whose pointer
// is used further down are ASSERTs, which end the test before a null is dereferenced. The others
// are EXPECTs, so one run can report several mismatches.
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
        // Puts the file name into each failure message, since all rows share the same checks.
        SCOPED_TRACE(c.file);
        auto weapon = content.LoadAsset<WeaponSO>(c.file, problems);
        ASSERT_NE(weapon, nullptr);
        EXPECT_THAT(problems.Formatted(), testing::IsEmpty());
        EXPECT_EQ(weapon, content.LoadAsset<WeaponSO>(c.file, problems));  // one per file
        EXPECT_EQ(weapon->Type, c.type);
        EXPECT_EQ(weapon->Automatic, c.automatic);
        // Compares presence with the table in both directions: a crossbow without an arrow copy
        // fails, and so does a bow that has one.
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
            // A pool setting of N builds N - 1 projectiles, so 2 is the smallest value that leaves
            // a round to fire.
            EXPECT_GE(weapon->AmmoPool, 2);
        } else {
            EXPECT_NE(ammo.GetComponent<ArrowScript>(), nullptr);
        }
        // The slicing arrow carries ArrowScript like the other arrows but is fired from the pool
        // like a bullet, so it has to meet both rules.
        if (c.type == WeaponType::SlicingArrow) {
            EXPECT_GE(weapon->AmmoPool, 2);
        }
        // An Arrow weapon shoots through the crossbow or bow animation on its model. With neither
        // component a tap produces no arrow at all, so one of them must be there.
        if (c.type == WeaponType::Arrow) {
            bool gate =
                weapon->WeaponModel->Root().GetComponentInChildren<CrossbowAnimation>(true) ||
                weapon->WeaponModel->Root().GetComponentInChildren<BowAnimation>(true);
            EXPECT_TRUE(gate);
        }
    }
}

// The shipped models animate as their components expect: the hand's throw clip
// ends the throw (HandThrew), the bow's draw ends its reload early (HasReloaded)
// and the crossbow's "Reload" clip blocks it for its length.
class ShippedModelTest : public ControllerTest {
  protected:
    ShippedModelTest() {
        RegisterContentTypes();
        content_ = std::make_unique<engine::ContentLibrary>(World(), RAILSTRIKE_CONTENT);
        engine::Problems problems;
        // An EXPECT, because GoogleTest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(content_->LoadProject(problems));
    }

    // Uses a fresh problem list per call, so a failure shows only what this file caused. The check
    // is not fatal: the weapon is returned even if problems were reported.
    WeaponRef Shipped(const std::string& file) {
        engine::Problems problems;
        WeaponRef weapon = content_->LoadAsset<WeaponSO>(file, problems);
        EXPECT_THAT(problems.Formatted(), testing::IsEmpty());
        return weapon;
    }

    // Queues real pointer input, which the bow animation reads by itself, while Tap calls the
    // controller directly. With the frame count at 10, Down falls in frame 11 and Up in frame 12,
    // so the caller must step afterwards to see an effect.
    void Press() {
        engine::PointerInput& pointer = engine::PointerInput::Of(World());
        uint64_t next = World().GetTime().FrameCount() + 1;
        pointer.Queue({next, engine::PointerAction::Down, {360, 640}});
        pointer.Queue({next + 1, engine::PointerAction::Up, {360, 640}});
    }

    // A member of the derived fixture, so it is destroyed before the world held by the base class.
    std::unique_ptr<engine::ContentLibrary> content_;
};

TEST_F(ShippedModelTest, DiscThrowersHandEndsEachThrow) {
    Begin(Shipped("weapons/disc_thrower.json"));
    engine::Animator* hand = controller_->HandAnimator.Get();
    ASSERT_NE(hand, nullptr);
    Tap();
    Step(2);
    EXPECT_EQ(hand->CurrentState(), "throw");
    EXPECT_TRUE(hand->GetBool("Throw"));
    Step(30);  // the clip's HandThrew comes 0.3 s in
    EXPECT_FALSE(hand->GetBool("Throw"));
    EXPECT_TRUE(hand->GetBool("Idle"));
    EXPECT_EQ(hand->CurrentState(), "idle");
}

TEST_F(ShippedModelTest, BowsDrawEndsItsReloadBeforeTheFallBack) {
    Begin(Shipped("weapons/bow.json"));
    BowAnimation* bow = controller_->Bow.Get();
    ASSERT_NE(bow, nullptr);
    Press();
    int frames_reloading = 0;
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        frames_reloading += bow->Reloading ? 1 : 0;
    }
    // The draw clip is 0.12 s: HasReloaded comes before the 0.15 s fall-back.
    EXPECT_GT(frames_reloading, 0);
    // 0.12 s is 7.7 frames of 1/64 s, so the event ends the reload by the 8th. The fall-back needs
    // more than 0.15 s, which is 10 frames, so this bound tells the two apart.
    EXPECT_LE(frames_reloading, 8);
    EXPECT_TRUE(bow->ArrowDummy->ActiveSelf());
}

TEST_F(ShippedModelTest, CrossbowIsBlockedWhileItsReloadClipPlays) {
    Begin(Shipped("weapons/crossbow.json"));
    CrossbowAnimation* crossbow = controller_->Crossbow.Get();
    ASSERT_NE(crossbow, nullptr);
    int frames = 0;
    // The cap keeps a reload that never ends from hanging the test; the count would then be 200
    // and fail below.
    while (crossbow->Reloading && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 58);  // the first 58 frames of 1/64 s that cover the 0.9 s clip
    EXPECT_TRUE(crossbow->ArrowDummy->ActiveSelf());
}

}  // namespace
}  // namespace game_test
