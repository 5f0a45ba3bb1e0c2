// Weapon content as the validator and the loader see it: a weapon definition
// that cannot fire is an error at its field, one that fires oddly a warning;
// a scene whose weapon is never heard is warned about, at the weapon or at the
// sounds component that cannot play.

#include <gmock/gmock.h>

#include <algorithm>

#include "engine/audio/register.hpp"
#include "engine/data/content.hpp"
#include "game/weapons/weapon_definitions.hpp"
#include "scratch_content.hpp"
#include "weapons_fixture.hpp"

namespace game_test {
namespace {

using testing::HasSubstr;

// Models and projectiles for weapon definitions: a model with a muzzle (and the
// crossbow's or bow's reload, or both), models without a muzzle, a round with a
// body, a bolt that flies under its ArrowScript, and a projectile with neither.
void WriteWeaponParts(testing_support::ScratchContent& folder) {
    // The component text is spliced between the brackets as it stands, so an empty string gives an
    // empty component list, and several components need their own commas. The Muzzle child is
    // written every time, even for the models that are meant to fail.
    auto model = [](const std::string& components) {
        return R"({"format": 1, "root": {"name": "Model", "components": [)" + components +
               R"(], "children": [{"name": "Muzzle"}]}})";
    };
    // "/Muzzle" points the component at the child that the lambda adds. The reload variants below
    // append to this text, which is why their additions start with a comma.
    const std::string marked = R"({"type": "WeaponModel", "Muzzle": "/Muzzle"})";
    folder.Write("templates/model.json", model(marked));
    folder.Write("templates/crossbow.json", model(marked + R"(, {"type": "CrossbowAnimation"})"));
    folder.Write("templates/bow.json", model(marked + R"(, {"type": "BowAnimation"})"));
    folder.Write("templates/both.json", model(marked + R"(, {"type": "CrossbowAnimation"},
                                                          {"type": "BowAnimation"})"));
    // The child named Muzzle is still there. What this model lacks is the component, so a check
    // that looked for the child by name would wrongly accept it.
    folder.Write("templates/unmarked.json", model(""));
    // Here the component exists but its Muzzle field is left unset, which has to be reported
    // differently from a model with no WeaponModel.
    folder.Write("templates/no_muzzle.json", model(R"({"type": "WeaponModel"})"));
    // Has a body but no ArrowScript: right for the pistol, and the wrong ammunition for the case
    // of an arrow without its script.
    folder.Write("templates/round.json", R"({"format": 1, "root": {"name": "Round",
      "components": [{"type": "RigidBody"}, {"type": "BulletScript"}]}})");
    // Carries both a RigidBody and an ArrowScript, so it passes as an arrow made per shot and also
    // as a pooled projectile. The disc and slicing arrow cases use it too, which leaves AmmoPool
    // as the only thing wrong in those that fail.
    folder.Write("templates/bolt.json", R"({"format": 1, "root": {"name": "Bolt",
      "components": [{"type": "RigidBody", "IsKinematic": true}, {"type": "ArrowScript"}]}})");
    folder.Write("templates/inert.json", R"({"format": 1, "root": {"name": "Inert"}})");
}

// The member folder is constructed before the constructor body runs, so the templates can be
// written there although the member is declared further down. The test loads weapon files directly
// by path and needs no scene.
class WeaponDefinitionCheck : public WeaponsWorld {
  protected:
    WeaponDefinitionCheck() { WriteWeaponParts(folder_); }

    testing_support::ScratchContent folder_{"railstrike-weapon-definitions-", "scenes/none.json"};
};

// One problem a case must produce. The pointer is a slash followed by a top-level field name, a
// form the line lookup in the test relies on; the last member is only a part of the message, so
// the rest of the wording may change freely.
struct Expected {
    engine::Severity severity;
    const char* pointer;
    const char* says;
};

// Each case changes a pistol-like weapon that fires (a null removes the
// field). Every problem names its field and stands where the field is written,
// or at the file's start when it is left out.
TEST_F(WeaponDefinitionCheck, WeaponsThatCannotFireAreErrorsAndOddOnesWarnings) {
    using engine::Severity;
    // The base for every case, and valid by itself, so each expected problem comes from the change
    // alone. "type" and "Type" are separate keys: the first is the asset's type, the second the
    // kind of weapon.
    const engine::Json pistol = {{"format", 1},
                                 {"type", "WeaponSO"},
                                 {"Type", "Bullet"},
                                 {"WeaponModel", "templates/model.json"},
                                 {"Ammo", "templates/round.json"},
                                 {"AmmoSpeed", 50},
                                 {"AmmoPool", 5}};
    // A crossbow, with `change` on top.
    auto Arrow = [](const engine::Json& change) {
        // Speed and pool size are not set here, so they come from the pistol (50 and 5) unless the
        // change names them. A key given in the change replaces the one here.
        engine::Json crossbow = {{"Type", "Arrow"},
                                 {"WeaponModel", "templates/crossbow.json"},
                                 {"Ammo", "templates/bolt.json"}};
        crossbow.update(change);
        return crossbow;
    };
    struct Case {
        const char* name;
        engine::Json change;
        std::vector<Expected> expected;
    };
    // Expected problems are compared by position, so a case with several must list them in the
    // order they are reported. Neighbouring cases mark the limits of a rule: a disc with AmmoPool
    // 1 is accepted, but a slicing arrow with 1 is not, and a disc turned automatic needs the pool
    // as well. A rate of -5 passes on a single-shot weapon, while -60 on an automatic one is a
    // warning.
    const Case cases[] = {
        {"a pistol", engine::Json::object(), {}},
        {"a crossbow, made per shot, needs no pool", Arrow({{"AmmoPool", 0}}), {}},
        {"a bow",
         {{"Type", "Arrow"},
          {"WeaponModel", "templates/bow.json"},
          {"Ammo", "templates/bolt.json"},
          {"AmmoPool", 0}},
         {}},
        {"a disc thrower",
         {{"Type", "Disc"}, {"Ammo", "templates/bolt.json"}, {"AmmoPool", 1}},
         {}},
        {"a single shot's rate is never used", {{"BulletsPerMinute", -5}}, {}},
        {"AmmoPool 0",
         {{"AmmoPool", 0}},
         {{Severity::Error, "/AmmoPool", "AmmoPool 0 leaves the pool empty"}}},
        {"AmmoPool 1 adds no projectile",
         {{"AmmoPool", 1}},
         {{Severity::Error, "/AmmoPool", "AmmoPool 1 leaves the pool empty"}}},
        {"AmmoPool left out",
         {{"AmmoPool", nullptr}},
         {{Severity::Error, "/AmmoPool", "AmmoPool 0 leaves the pool empty"}}},
        {"a slicing arrow is pooled",
         {{"Type", "SlicingArrow"}, {"Ammo", "templates/bolt.json"}, {"AmmoPool", 1}},
         {{Severity::Error, "/AmmoPool", "AmmoPool 1 leaves the pool empty"}}},
        {"automatic fire is pooled whatever the type",
         {{"Type", "Disc"},
          {"Ammo", "templates/bolt.json"},
          {"AmmoPool", 0},
          {"Automatic", true},
          {"BulletsPerMinute", 300}},
         {{Severity::Error, "/AmmoPool", "this weapon fires from the pool"}}},
        {"AmmoSpeed 0",
         {{"AmmoSpeed", 0}},
         {{Severity::Error, "/AmmoSpeed", "AmmoSpeed 0: projectiles leave the muzzle standing"}}},
        {"AmmoSpeed below 0 on an arrow",
         Arrow({{"AmmoSpeed", -2.5}}),
         {{Severity::Error, "/AmmoSpeed", "AmmoSpeed -2.5"}}},
        {"no model",
         {{"WeaponModel", nullptr}},
         {{Severity::Error, "/WeaponModel", "no model: shots leave from the model's muzzle"}}},
        {"a model without WeaponModel",
         {{"WeaponModel", "templates/unmarked.json"}},
         {{Severity::Error, "/WeaponModel", "\"templates/unmarked.json\" holds no WeaponModel"}}},
        {"a WeaponModel without its muzzle",
         {{"WeaponModel", "templates/no_muzzle.json"}},
         {{Severity::Error, "/WeaponModel", "'s WeaponModel has no Muzzle"}}},
        {"no projectile",
         {{"Ammo", nullptr}},
         {{Severity::Error, "/Ammo", "no projectile template: the weapon fires nothing"}}},
        {"a pooled projectile without a body",
         {{"Ammo", "templates/inert.json"}},
         {{Severity::Error, "/Ammo", "\"templates/inert.json\" has no RigidBody on its root"}}},
        {"an arrow without its ArrowScript",
         Arrow({{"Ammo", "templates/round.json"}}),
         {{Severity::Error, "/Ammo", "has no ArrowScript on its root"}}},
        {"an arrow model without a reload",
         Arrow({{"WeaponModel", "templates/model.json"}}),
         {{Severity::Error, "/WeaponModel",
           "holds neither a CrossbowAnimation nor a BowAnimation"}}},
        {"an arrow model with both reloads",
         Arrow({{"WeaponModel", "templates/both.json"}}),
         {{Severity::Warning, "/WeaponModel", "each tap fires two arrows"}}},
        {"automatic at 0 a minute",
         {{"Automatic", true}, {"BulletsPerMinute", 0}},
         {{Severity::Warning, "/BulletsPerMinute", "a held press fires only its opening shot"}}},
        {"automatic with no rate written",
         {{"Automatic", true}},
         {{Severity::Warning, "/BulletsPerMinute", "BulletsPerMinute 0 on an automatic weapon"}}},
        {"automatic below 0 a minute",
         {{"Automatic", true}, {"BulletsPerMinute", -60}},
         {{Severity::Warning, "/BulletsPerMinute", "a held press fires a shot every frame"}}},
        {"every fault is listed",
         {{"WeaponModel", nullptr}, {"AmmoPool", 0}, {"AmmoSpeed", 0}},
         {{Severity::Error, "/WeaponModel", "no model"},
          {Severity::Error, "/AmmoPool", "leaves the pool empty"},
          {Severity::Error, "/AmmoSpeed", "never reach a target"}}},
    };
    engine::ContentLibrary content(World(), folder_.Root());
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's changes out of the next.
        engine::Json weapon = pistol;
        for (const auto& [field, value] : c.change.items()) {
            // Null means "leave the field out of the file", so a case cannot use this table to
            // test a field that is written as null.
            if (value.is_null())
                weapon.erase(field);
            else
                weapon[field] = value;
        }
        const std::string text = weapon.dump(1);  // one field a line
        // One library serves all the cases, so each gets a file name of its own, from case-1
        // upwards, and no earlier case's file is reused.
        const std::string file = "weapons/case-" + std::to_string(++number) + ".json";
        folder_.Write(file, text);
        engine::Problems problems;
        WeaponRef loaded = content.LoadAsset<WeaponSO>(file, problems);
        // Errors alone stop a load: a definition that only draws warnings must still come back
        // non-null.
        EXPECT_EQ(loaded != nullptr, !problems.HasErrors());
        // The loop below indexes both lists together, so a differing count is reported with every
        // problem's text and the case is left before an index can run past the end.
        if (problems.List().size() != c.expected.size()) {
            ADD_FAILURE() << testing::PrintToString(problems.Formatted());
            continue;
        }
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const engine::Problem& problem = problems.List()[i];
            const Expected& expected = c.expected[i];
            EXPECT_EQ(problem.file, content.DisplayName(file));
            EXPECT_EQ(problem.severity, expected.severity) << problem.Format();
            EXPECT_EQ(problem.pointer, expected.pointer);
            EXPECT_THAT(problem.message, HasSubstr(expected.says));
            // Adding 1 skips the pointer's slash. The quotes on both sides keep "Ammo" from
            // matching inside "AmmoPool".
            std::size_t at = text.find("\"" + std::string(expected.pointer + 1) + "\"");
            int line =
                at == std::string::npos
                    ? 1
                    : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
            EXPECT_EQ(problem.line, line) << problem.Format();
        }
    }
}

// The clip is written once and stays in place for all the cases, while the scene file is rewritten
// for each one. The audio types are registered first because the scenes use AudioSource and the
// clip is an AudioClip.
class WeaponContentCheck : public WeaponsWorld {
  protected:
    WeaponContentCheck() {
        engine::RegisterAudioTypes(engine::TypeRegistry::Global());
        folder_.Write("sounds/shot.json", R"({"format": 1, "type": "AudioClip",
          "voices": [{"wave": "white", "duration": 0.05, "seed": 3}]})");
    }

    // The warnings for a scene of these objects (JSON, comma-separated).
    std::vector<std::string> Problems(const std::string& objects) {
        // Each call overwrites the same scene, so a result covers only the objects just passed in.
        // The path has to match the one given to the folder below.
        folder_.Write("scenes/range.json", R"({"format": 1, "objects": [)" + objects + "]}");
        return folder_.Problems();
    }

    testing_support::ScratchContent folder_{"railstrike-weapons-", "scenes/range.json"};
};

// Neither this object nor the next carries any sounds, so a case has to supply them on another
// object. The names show up in the expected warnings as "/Hand" and "/Crossbow".
constexpr const char* kController =
    R"({"name": "Hand", "components": [{"type": "WeaponController"}]})";
constexpr const char* kScript = R"({"name": "Crossbow", "components": [{"type": "WeaponScript"}]})";

// With no active sounds component of the right kind, the warning is at the weapon; when one is
// present but cannot play, it is at that component and the weapon is not warned about as well.
TEST_F(WeaponContentCheck, SilentWeaponsAreWarnedAtTheWeaponOrTheSounds) {
    const std::string source = R"({"type": "AudioSource", "PlayOnEnable": false})";
    const std::string gun = R"({"type": "GunSounds", "GunShots": ["sounds/shot.json"]})";
    // The extra text goes in right after the name and must bring its own leading comma: with ,
    // "active": false the object reads {"name": "Gun", "active": false, "components": [...]}.
    auto object = [](const std::string& name, const std::string& components,
                     const char* extra = "") {
        return R"({"name": ")" + name + "\"" + extra + R"(, "components": [)" + components + "]}";
    };
    struct Case {
        const char* name;
        std::string objects;
        std::vector<std::string> warnings;  // each a part of one warning, in any order
    };
    // A GunSounds that works does not satisfy a WeaponScript, which needs CrossbowSounds. The last
    // case has no weapon at all, showing that a sounds component is checked by itself.
    const Case cases[] = {
        {"heard", std::string(kController) + "," + object("Gun", source + "," + gun), {}},
        {"no sounds at all",
         kController,
         {"\"/Hand\": no GunSounds on an object active at load: this WeaponController's shots"}},
        {"sounds switched off at load",
         std::string(kController) + "," + object("Gun", source + "," + gun, R"(, "active": false)"),
         {"\"/Hand\": no GunSounds on an object active at load"}},
        {"no source",
         std::string(kController) + "," + object("Gun", gun),
         {"\"/Gun\": GunSounds plays nothing: there is no AudioSource on its object"}},
        {"disabled source",
         std::string(kController) + "," +
             object("Gun", R"({"type": "AudioSource", "enabled": false},)" + gun),
         {"\"/Gun\": GunSounds plays nothing: the AudioSource on its object is disabled"}},
        {"muted source",
         std::string(kController) + "," +
             object("Gun", R"({"type": "AudioSource", "Volume": 0},)" + gun),
         {"\"/Gun\": GunSounds plays nothing: the AudioSource on its object has a Volume of 0"}},
        {"no shot clips",
         std::string(kController) + "," + object("Gun", source + R"(, {"type": "GunSounds"})"),
         {"\"/Gun\": GunSounds plays nothing: GunShots has no clips among its first ten"}},
        {"the per-weapon firing component",
         std::string(kScript) + "," + object("Gun", source + "," + gun),
         {"\"/Crossbow\": no CrossbowSounds on an object active at load: this WeaponScript's"}},
        {"a crossbow sound without its shot",
         std::string(kScript) + "," + object("Bow", source + R"(, {"type": "CrossbowSounds"})"),
         {"\"/Bow\": CrossbowSounds plays nothing: ShootSound is empty"}},
        {"an arrow impact without its clip",
         object("Impact", source + R"(, {"type": "ArrowSounds"})"),
         {"\"/Impact\": ArrowSounds plays nothing: ArrowImpact is empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems = Problems(c.objects);
        std::vector<testing::Matcher<std::string>> expected;
        // Both parts must be found in the same string, so the right wording reported as an error
        // would not match.
        for (const std::string& part : c.warnings)
            expected.push_back(testing::AllOf(HasSubstr("warning"), HasSubstr(part)));
        // The match is one to one in any order, so an extra warning fails the case just as a
        // missing one does. For the "heard" case the list is empty, and the scene must then give
        // no problems whatever.
        EXPECT_THAT(problems, testing::UnorderedElementsAreArray(expected));
    }
}

}  // namespace
}  // namespace game_test
