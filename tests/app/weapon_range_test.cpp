// The weapon range: every weapon of the shipped roster equipped and fired from
// the range scene, in-process, with the figures its result line gives; and an
// unknown weapon refused with the known ones listed.

#include "app/weapon_range.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "app/exit_codes.hpp"
#include "app/headless_run.hpp"
#include "app/register_types.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "game/weapons/weapon_definitions.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

using testing::HasSubstr;

// The figures of a range line, or all -1 when the line is not one.
struct Figures {
    std::string status;
    long fired = -1, active = -1, stuck = -1;
};

Figures ReadRangeLine(const std::string& text) {
    Figures figures;
    char status[32] = {};
    if (std::sscanf(text.c_str(), "result: status=%31s fired=%ld active=%ld stuck=%ld\n", status,
                    &figures.fired, &figures.active, &figures.stuck) != 4)
        return Figures{};
    figures.status = status;
    return figures;
}

struct RosterEntry {
    std::string id;
    WeaponType type = WeaponType::Bullet;
    bool automatic = false;
    int pool = 0;  // projectiles the controller makes for it: AmmoPool - 1
};

std::vector<RosterEntry> Roster() {
    RegisterAllTypes();
    std::vector<RosterEntry> roster;
    engine::World world(std::make_unique<engine::FixedStepClock>(1.0 / 60.0));
    engine::ContentLibrary content(world, RAILSTRIKE_CONTENT);
    engine::Problems problems;
    EXPECT_TRUE(content.LoadProject(problems));
    for (const std::string& id : KnownWeapons(RAILSTRIKE_CONTENT)) {
        auto weapon = content.LoadAsset<WeaponSO>("weapons/" + id + ".json", problems);
        EXPECT_NE(weapon, nullptr) << id;
        if (weapon)
            roster.push_back(
                {id, weapon->Type, weapon->Automatic, std::max(0, weapon->AmmoPool - 1)});
    }
    return roster;
}

class WeaponRangeTest : public testing::Test {
  protected:
    WeaponRangeTest() {
        options_.headless = true;
        options_.content = RAILSTRIKE_CONTENT;
        options_.scene_file =
            std::filesystem::path(RAILSTRIKE_CONTENT) / "scenes/weapon-range.json";
        options_.data_dir = folder_.Path() / "data";
        options_.frames = 300;
        options_.fire_at = std::make_pair(540.0f, 960.0f);
    }

    int Run() {
        out_.str("");
        err_.str("");
        return RunHeadless(options_, out_, err_);
    }

    testing_support::TempFolder folder_;
    Options options_;
    std::ostringstream out_;
    std::ostringstream err_;
};

// 300 frames with a press every 30 from frame 2: presses in frames 2, 32, ..., 272.
constexpr long kPresses = 10;

TEST_F(WeaponRangeTest, EveryWeaponOfTheRosterFiresWithSensibleFigures) {
    std::vector<RosterEntry> roster = Roster();
    ASSERT_GE(roster.size(), 6u);
    for (const RosterEntry& weapon : roster) {
        SCOPED_TRACE(weapon.id);
        options_.weapon = weapon.id;
        ASSERT_EQ(Run(), kExitOk) << err_.str();
        Figures figures = ReadRangeLine(out_.str());
        ASSERT_GE(figures.fired, 0) << out_.str();
        EXPECT_EQ(figures.status, "playing");
        EXPECT_GT(figures.fired, 0);
        bool pooled = weapon.type == WeaponType::Bullet || weapon.type == WeaponType::SlicingArrow;
        if (pooled || weapon.automatic) {
            EXPECT_LE(figures.active, weapon.pool);
        } else {
            EXPECT_LE(figures.active + figures.stuck, figures.fired);  // each made per shot
        }
        if (weapon.type == WeaponType::Arrow) {
            EXPECT_GT(figures.stuck, 0);
        }
        if (weapon.automatic) {
            EXPECT_GT(figures.fired, kPresses);  // held: fires at its rate
        } else {
            EXPECT_LE(figures.fired, kPresses);
        }
    }
}

// One shot per press for the pistol; the crossbow's reload (its 0.9 s clip) lets
// only every other press of 0.5 s apart fire, after its reload at creation.
TEST_F(WeaponRangeTest, PressesFireAsTheWeaponAllows) {
    struct Case {
        const char* weapon;
        long fired;
    };
    const Case cases[] = {{"pistol", kPresses}, {"crossbow", 4}, {"bow", kPresses}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        options_.weapon = c.weapon;
        ASSERT_EQ(Run(), kExitOk) << err_.str();
        EXPECT_EQ(ReadRangeLine(out_.str()).fired, c.fired) << out_.str();
    }
}

// A replayed tap whose press and release fall in one frame fires the rifle.
TEST_F(WeaponRangeTest, AOneFrameTapFiresAnAutomaticWeapon) {
    std::filesystem::path replay = folder_.Path() / "tap.replay";
    std::ofstream(replay) << "railstrike-replay 1\n10 down 360 900 0\n10 up 360 900 0\n";
    options_.weapon = "rifle";
    options_.fire_at.reset();
    options_.replay = replay;
    options_.frames = 60;
    ASSERT_EQ(Run(), kExitOk) << err_.str();
    EXPECT_EQ(ReadRangeLine(out_.str()).fired, 1) << out_.str();
}

TEST_F(WeaponRangeTest, WithoutFireAtTheWeaponIsEquippedAndNothingFires) {
    options_.weapon = "rifle";
    options_.fire_at.reset();
    ASSERT_EQ(Run(), kExitOk) << err_.str();
    Figures figures = ReadRangeLine(out_.str());
    EXPECT_EQ(figures.fired, 0);
    EXPECT_EQ(figures.active, 0);
}

TEST_F(WeaponRangeTest, UnknownWeaponListsTheKnownOnesAndExitsTwo) {
    options_.weapon = "banana";
    EXPECT_EQ(Run(), kExitUsage);
    EXPECT_EQ(out_.str(), "");
    EXPECT_THAT(err_.str(), HasSubstr("\"banana\""));
    EXPECT_THAT(err_.str(),
                HasSubstr("bow crossbow disc_thrower pistol revolver rifle slicer smg"));
}

// A weapon that cannot fire is refused with its located problem; one that
// fires oddly is warned about and fires as the warning says.
TEST_F(WeaponRangeTest, AWeaponThatCannotFireIsRefusedAndAnOddOneWarnedAbout) {
    std::filesystem::path content = folder_.Path() / "content";
    std::filesystem::copy(RAILSTRIKE_CONTENT, content, std::filesystem::copy_options::recursive);
    auto rifle = [&](const std::string& id, const std::string& rate_and_pool) {
        std::ofstream(content / "weapons" / (id + ".json"))
            << R"({"format": 1, "type": "WeaponSO", "WeaponID": ")" << id
            << R"(", "WeaponModel": "templates/weapons/rifle_model.json",
 "Ammo": "templates/weapons/bullet.json", "AmmoSpeed": 90, "Automatic": true,
 )" << rate_and_pool
            << "}";
    };
    rifle("jammed", R"("BulletsPerMinute": 600, "AmmoPool": 1)");
    rifle("sluggish", R"("BulletsPerMinute": 0, "AmmoPool": 30)");
    options_.content = content;
    options_.scene_file = content / "scenes/weapon-range.json";

    options_.weapon = "jammed";
    EXPECT_EQ(Run(), kExitSceneLoad);
    EXPECT_THAT(err_.str(), HasSubstr((content / "weapons/jammed.json").string() +
                                      ":3:39: /AmmoPool: AmmoPool 1 leaves the pool empty"));
    options_.weapon = "sluggish";
    ASSERT_EQ(Run(), kExitOk) << err_.str();
    EXPECT_THAT(err_.str(), HasSubstr("sluggish.json:3:22: warning: /BulletsPerMinute"));
    EXPECT_EQ(ReadRangeLine(out_.str()).fired, 1);  // the opening shot of the hold only
}

TEST_F(WeaponRangeTest, SceneWithoutAWeaponControllerIsRefused) {
    options_.weapon = "pistol";
    options_.scene_file = std::filesystem::path(RAILSTRIKE_CONTENT) / "scenes/sandbox.json";
    EXPECT_EQ(Run(), kExitSceneLoad);
    EXPECT_THAT(err_.str(), HasSubstr("WeaponController"));
}

}  // namespace
}  // namespace railstrike
