// Weapon unlocking: the bar's steps, the offers and refusals, the carried
// weapon, and all of it through a real store across restarts.

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>

#include "progression_fixture.hpp"
#include "scratch_files.hpp"

namespace game_test {
namespace {

using testing::ElementsAre;

// Checks how progress towards the next weapon is counted, offered and kept. A test seeds the
// global store and opens a level; in its first frame the unlocking reads the stored progress, last
// level and owned weapons, writes the new state back, and the controller equips the carried
// weapon. Tests then compare the live components with the stored keys, often after moving on to
// another level, since the store is what links one level to the next. Seeding must therefore come
// before Open.
class WeaponUnlockingTest : public ProgressionWorld {
  protected:
    WeaponUnlockingTest() { UseLevels(6); }
};

TEST_F(WeaponUnlockingTest, TheFirstLevelOnAnEmptyStoreTakesOneStepAndEquipsTheDefault) {
    Open(1);
    // One step is 100 divided by N, here 100 / 4 = 25, added to an empty bar.
    EXPECT_FLOAT_EQ(Unlocking().CurrentPercentage, 25.0f);
    EXPECT_FLOAT_EQ(engine::Store::GetFloat("CurrentPercentage"), 25.0f);
    // The stored level is the build index less one, so level 1 is stored as 0. An absent key could
    // read the same, which is why HasKey is checked as well.
    EXPECT_EQ(engine::Store::GetInt("LastLevel"), 0);
    EXPECT_TRUE(engine::Store::HasKey("LastLevel"));
    EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "pistol");
    EXPECT_EQ(Controller().CurrentWeapon(), pistol_);
    EXPECT_EQ(Unlocking().CurrentWeapon(), rifle_);
    EXPECT_EQ(Unlocking().PreviewModel(), rifle_);
    EXPECT_THAT(Ids(Unlocking().AvailableWeapons), ElementsAre("pistol"));
}

// Stored progress and last level against the progress the level starts with.
TEST_F(WeaponUnlockingTest, EachNewLevelAddsOneStepAndAFullBarStartsOverWithOne) {
    struct Case {
        const char* name;
        int32_t n;
        int32_t last_level;  // -1: absent
        float stored;        // kAbsent: absent
        int open;            // build index
        float expected;
    };
    const float kAbsent = -1.0f;
    // A step is 100 / N in whole numbers: 33 for 3, 16 for 6, 5 for 17. It is added when the
    // stored level differs from the opened index less one, or when there is no progress yet. A sum
    // above 100 becomes a single step: 80 + 25 = 105 gives 25, while 75 + 25 = 100 stays. With N 3
    // the bar tops out at 99, and 99 + 33 = 132 starts over at 33.
    const Case cases[] = {
        {"a new level", 4, 0, 50, 2, 75},
        {"replaying keeps the progress", 4, 1, 50, 2, 50},
        {"replaying with no progress adds a step", 4, 1, 0, 2, 25},
        {"a full bar gives one step", 4, 0, 100, 2, 25},
        {"the wrap gives one step, not a remainder", 4, 0, 80, 2, 25},
        {"just full", 4, 0, 75, 2, 100},
        {"N 3 stops at 99", 3, 0, 66, 2, 99},
        {"N 3 then starts over", 3, 1, 99, 3, 33},
        {"N 17 steps by 5", 17, 0, 95, 2, 100},
        {"N 6 steps by 16", 6, -1, kAbsent, 1, 16},
        {"N 0 adds nothing", 0, 0, 40, 2, 40},
        {"a NaN in the store counts as none", 4, 0, std::nanf(""), 2, 25},
        {"an infinity counts as none", 4, 0, INFINITY, 2, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Store::DeleteAll();
        if (c.last_level >= 0) engine::Store::SetInt("LastLevel", c.last_level);
        // NaN compares unequal to everything, kAbsent included, so the NaN case does get stored.
        if (c.stored != kAbsent) engine::Store::SetFloat("CurrentPercentage", c.stored);
        // A local copy for the lambda to take by value, because configure_ keeps the lambda after
        // this pass has ended.
        int32_t n = c.n;
        configure_ = [this, n](WeaponUnlocking& unlocking, int) {
            unlocking.DefaultWeapon = pistol_;
            unlocking.Weapons = {rifle_, crossbow_};
            unlocking.N = n;
        };
        Open(c.open);
        EXPECT_FLOAT_EQ(Unlocking().CurrentPercentage, c.expected);
        EXPECT_FLOAT_EQ(engine::Store::GetFloat("CurrentPercentage"), c.expected);
        EXPECT_EQ(engine::Store::GetInt("LastLevel"), c.open - 1);
    }
}

TEST_F(WeaponUnlockingTest, ARefusalOffersTheNextWeaponFirstAndTheRefusedOneSecond) {
    Open(1);
    Unlocking().Reject();
    EXPECT_EQ(engine::Store::GetString("CurrentUnlock"), "crossbow");
    // The progress at the refusal goes under a key of its own, apart from "CurrentPercentage".
    EXPECT_FLOAT_EQ(engine::Store::GetFloat("Percentage"), 25.0f);
    // The offer changes at once, before the next level has loaded.
    EXPECT_EQ(Unlocking().CurrentWeapon(), crossbow_);
    Step();  // the next level loads at the end of the frame
    ASSERT_EQ(World().ActiveScene().BuildIndex(), 2);
    Step();
    // The configured order was rifle, crossbow, bow. The stored offer moves to the front and the
    // others keep their order behind it.
    EXPECT_THAT(Ids(Unlocking().Weapons), ElementsAre("crossbow", "rifle", "bow"));
    EXPECT_EQ(Unlocking().CurrentWeapon(), crossbow_);
    EXPECT_EQ(Controller().CurrentWeapon(), pistol_);  // a refusal equips nothing
}

TEST_F(WeaponUnlockingTest, RefusingTheLastLockedWeaponOffersItAgain) {
    engine::Store::SetString("rifle", "available");
    engine::Store::SetString("crossbow", "available");
    Open(1);
    EXPECT_THAT(Ids(Unlocking().Weapons), ElementsAre("bow"));
    // With the bow alone in the list, the weapon after it is the bow again, so that is what gets
    // stored.
    Unlocking().Reject();
    EXPECT_EQ(engine::Store::GetString("CurrentUnlock"), "bow");
    Step(2);
    EXPECT_EQ(Unlocking().CurrentWeapon(), bow_);
}

TEST_F(WeaponUnlockingTest, TakingAWeaponOwnsItCarriesItAndLeavesTheBarAlone) {
    // No last level is stored, so opening adds a step: 75 + 25 fills the bar exactly.
    engine::Store::SetFloat("CurrentPercentage", 75);
    Open(2);
    ASSERT_FLOAT_EQ(Unlocking().CurrentPercentage, 100.0f);
    Unlocking().TakeWeapon();
    EXPECT_EQ(Controller().CurrentWeapon(), rifle_);
    EXPECT_EQ(engine::Store::GetString("rifle"), "available");
    EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "rifle");
    EXPECT_THAT(Ids(Unlocking().AvailableWeapons), ElementsAre("pistol", "rifle"));
    EXPECT_FLOAT_EQ(engine::Store::GetFloat("CurrentPercentage"), 100.0f);
    Unlocking().Levels->LoadNextLevel();
    Step(2);
    // The bar was left at 100 by the taking, and the next step wraps it: 125 is above 100, so one
    // step of 25 remains.
    EXPECT_FLOAT_EQ(Unlocking().CurrentPercentage, 25.0f);
    EXPECT_EQ(Controller().CurrentWeapon(), rifle_);
    // In the level where it was taken, the rifle was appended after the pistol; a level that finds
    // it owned at its start lists it before the default.
    EXPECT_THAT(Ids(Unlocking().AvailableWeapons), ElementsAre("rifle", "pistol"));
    EXPECT_EQ(Unlocking().CurrentWeapon(), crossbow_);
}

TEST_F(WeaponUnlockingTest, TakingAnOwnedWeaponChangesOnlyTheCarriedOne) {
    Open(1);
    Unlocking().TakeWeapon();  // the rifle; the offer stays on it until the next level
    // Puts the pistol back in hand, so that the second taking has something to change; it must not
    // list the rifle twice.
    Unlocking().ChangeWeapon(pistol_);
    ASSERT_EQ(engine::Store::GetString("DefaultWeapon"), "pistol");
    Unlocking().TakeWeapon();
    EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "rifle");
    EXPECT_EQ(Controller().CurrentWeapon(), rifle_);
    EXPECT_THAT(Ids(Unlocking().AvailableWeapons), ElementsAre("pistol", "rifle"));
    EXPECT_THAT(Ids(Unlocking().Weapons), ElementsAre("crossbow", "bow"));
}

// Stored "DefaultWeapon" against the weapon carried and the key left behind.
TEST_F(WeaponUnlockingTest, TheStoredChoiceIsCarriedWhenOwned) {
    struct Case {
        const char* stored;
        const char* carried;
    };
    const Case cases[] = {{"crossbow", "crossbow"},  // owned
                          {"bow", "pistol"},         // not owned: the configured default
                          {"laser", "pistol"},       // matches nothing
                          {"defaultValue", "pistol"},
                          {"", "pistol"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::Store::DeleteAll();
        engine::Store::SetString("crossbow", "available");
        // A name that is not owned or not known is replaced in the store by the configured
        // default, not just ignored, so the key ends up naming the weapon really carried.
        engine::Store::SetString("DefaultWeapon", c.stored);
        Open(1);
        EXPECT_EQ(Controller().CurrentWeapon()->WeaponID, c.carried);
        EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), c.carried);
        EXPECT_THAT(Ids(Unlocking().Weapons), ElementsAre("rifle", "bow"));
    }
}

TEST_F(WeaponUnlockingTest, WithEveryWeaponOwnedNothingIsOfferedAndTheBarReadsZero) {
    for (const char* id : {"rifle", "crossbow", "bow"})
        engine::Store::SetString(id, "available");
    engine::Store::SetString("DefaultWeapon", "bow");
    engine::Store::SetFloat("CurrentPercentage", 50);
    Open(2);
    EXPECT_EQ(Unlocking().CurrentWeapon(), nullptr);
    EXPECT_FLOAT_EQ(Unlocking().CurrentPercentage, 0.0f);
    // The step is still counted in the store, 50 + 25, although the field reads zero with nothing
    // left to offer.
    EXPECT_FLOAT_EQ(engine::Store::GetFloat("CurrentPercentage"), 75.0f);
    EXPECT_EQ(Controller().CurrentWeapon(), bow_);
    // Nothing to take; a refusal only records the step and moves on.
    Unlocking().TakeWeapon();
    EXPECT_EQ(Controller().CurrentWeapon(), bow_);
    Unlocking().Reject();
    EXPECT_FALSE(engine::Store::HasKey("CurrentUnlock"));
    Step();
    EXPECT_EQ(World().ActiveScene().BuildIndex(), 3);
}

TEST_F(WeaponUnlockingTest, WithoutUnlockingTheControllerEquipsItsOwnDefault) {
    // Must be set before the load, as BuildLevel looks at it while the scene is built.
    with_unlocking_ = false;
    // Loading without Open leaves a gap before the first frame, in which the controller can be
    // given its own default.
    ASSERT_TRUE(World().LoadSceneNow(1));
    Controller().DefaultWeapon = crossbow_;
    Step();
    EXPECT_EQ(Controller().CurrentWeapon(), crossbow_);
    EXPECT_FALSE(engine::Store::HasKey("DefaultWeapon"));
}

// The controller equips the chosen weapon once: its own default is neither
// equipped nor given a pool.
TEST_F(WeaponUnlockingTest, TheControllerKeepsTheChosenWeaponAndItsOnePool) {
    // A copy has the same id, so the stored "rifle" matches it, but it is a different object; the
    // comparison below then proves that this very definition was equipped.
    auto rifle = std::make_shared<WeaponSO>(*rifle_);
    rifle->AmmoPool = 4;
    engine::Store::SetString("rifle", "available");
    engine::Store::SetString("DefaultWeapon", "rifle");
    configure_ = [this, rifle](WeaponUnlocking& unlocking, int) {
        unlocking.DefaultWeapon = pistol_;
        unlocking.Weapons = {rifle, crossbow_};
        unlocking.N = 4;
    };
    ASSERT_TRUE(World().LoadSceneNow(1));
    // A copy again, so that equipping the controller's own default could not pass for the
    // configured pistol.
    auto pooled = std::make_shared<WeaponSO>(*pistol_);
    Controller().DefaultWeapon = pooled;
    Step();
    EXPECT_EQ(Controller().CurrentWeapon(), rifle);
    EXPECT_EQ(Controller().Bullets.size(), 0u);  // no model, no ammo template: nothing pooled
}

// Five level loads (levels 1, 2, 3, 1, 2 of a three-level build) through a
// store on disk, closed and opened again between loads as a new run would.
TEST_F(WeaponUnlockingTest, AFullBarCycleSurvivesRestartsThroughAStoreOnDisk) {
    UseLevels(3);
    const std::filesystem::path folder = testing_support::MakeScratchFolder("unlocking-");
    const std::filesystem::path file = folder / engine::KeyValueStore::kFileName;
    struct Load {
        int level;
        bool restart_before;
        float progress;
        const char* offered;
    };
    // Progress goes 25, 50, 75, and then to 100 on level 1, which counts as new because level 3
    // was the last one. The rifle is taken there, so the final load wraps to 25 and offers the
    // crossbow.
    const Load loads[] = {{1, false, 25, "rifle"},
                          {2, true, 50, "rifle"},
                          {3, false, 75, "rifle"},
                          {1, true, 100, "rifle"},
                          {2, true, 25, "crossbow"}};
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::Open(file);
    engine::Store::Use(store.get());
    for (const Load& load : loads) {
        SCOPED_TRACE(load.level);
        if (load.restart_before) {
            // The order matters: the world goes while the store is still in use, then the global
            // pointer is cleared, and only then is the store closed, so nothing is left pointing
            // at a closed one.
            world_.reset();
            engine::Store::Use(nullptr);
            store.reset();
            store = engine::KeyValueStore::Open(file);
            ASSERT_TRUE(store->IsPersistent());
            engine::Store::Use(store.get());
            world_ =
                std::make_unique<engine::World>(std::make_unique<engine::FixedStepClock>(1.0 / 60));
            // The build list belongs to the world, so a new world needs it again.
            UseLevels(3);
        }
        Open(load.level);
        EXPECT_FLOAT_EQ(Unlocking().CurrentPercentage, load.progress);
        EXPECT_EQ(Unlocking().CurrentWeapon()->WeaponID, load.offered);
        EXPECT_EQ(store->GetInt("LastLevel"), load.level - 1);
        if (load.progress == 100.0f) Unlocking().TakeWeapon();  // the offer at a full bar
    }
    EXPECT_EQ(store->GetString("rifle"), "available");
    EXPECT_EQ(store->GetString("DefaultWeapon"), "rifle");
    EXPECT_EQ(Controller().CurrentWeapon(), rifle_);
    // The same order as at a restart, with the folder removed last, once the store has let go of
    // its file.
    world_.reset();
    engine::Store::Use(nullptr);
    store.reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace game_test
