// Weapon content as the validator sees it: a scene whose weapon is never heard
// is warned about, at the weapon or at the sounds component that cannot play.

#include <gmock/gmock.h>

#include "engine/audio/register.hpp"
#include "scratch_content.hpp"
#include "weapons_fixture.hpp"

namespace game_test {
namespace {

using testing::HasSubstr;

class WeaponContentCheck : public WeaponsWorld {
  protected:
    WeaponContentCheck() {
        engine::RegisterAudioTypes(engine::TypeRegistry::Global());
        folder_.Write("sounds/shot.json", R"({"format": 1, "type": "AudioClip",
          "voices": [{"wave": "white", "duration": 0.05, "seed": 3}]})");
    }

    // The warnings for a scene of these objects (JSON, comma-separated).
    std::vector<std::string> Problems(const std::string& objects) {
        folder_.Write("scenes/range.json", R"({"format": 1, "objects": [)" + objects + "]}");
        return folder_.Problems();
    }

    testing_support::ScratchContent folder_{"railstrike-weapons-", "scenes/range.json"};
};

constexpr const char* kController =
    R"({"name": "Hand", "components": [{"type": "WeaponController"}]})";
constexpr const char* kScript = R"({"name": "Crossbow", "components": [{"type": "WeaponScript"}]})";

TEST_F(WeaponContentCheck, SilentWeaponsAreWarnedAtTheWeaponOrTheSounds) {
    const std::string source = R"({"type": "AudioSource", "PlayOnEnable": false})";
    const std::string gun = R"({"type": "GunSounds", "GunShots": ["sounds/shot.json"]})";
    auto object = [](const std::string& name, const std::string& components,
                     const char* extra = "") {
        return R"({"name": ")" + name + "\"" + extra + R"(, "components": [)" + components + "]}";
    };
    struct Case {
        const char* name;
        std::string objects;
        std::vector<std::string> warnings;  // each a part of one warning, in any order
    };
    const Case cases[] = {
        {"heard", std::string(kController) + "," + object("Gun", source + "," + gun), {}},
        {"no sounds at all", kController,
         {"\"/Hand\": no GunSounds on an object active at load: this WeaponController's shots"}},
        {"sounds switched off at load",
         std::string(kController) + "," + object("Gun", source + "," + gun, R"(, "active": false)"),
         {"\"/Hand\": no GunSounds on an object active at load"}},
        {"no source", std::string(kController) + "," + object("Gun", gun),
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
        {"the per-weapon firing component", std::string(kScript) + "," + object("Gun", source + "," + gun),
         {"\"/Crossbow\": no CrossbowSounds on an object active at load: this WeaponScript's"}},
        {"a crossbow sound without its shot",
         std::string(kScript) + "," + object("Bow", source + R"(, {"type": "CrossbowSounds"})"),
         {"\"/Bow\": CrossbowSounds plays nothing: ShootSound is empty"}},
        {"an arrow impact without its clip", object("Impact", source + R"(, {"type": "ArrowSounds"})"),
         {"\"/Impact\": ArrowSounds plays nothing: ArrowImpact is empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems = Problems(c.objects);
        std::vector<testing::Matcher<std::string>> expected;
        for (const std::string& part : c.warnings)
            expected.push_back(testing::AllOf(HasSubstr("warning"), HasSubstr(part)));
        EXPECT_THAT(problems, testing::UnorderedElementsAreArray(expected));
    }
}

}  // namespace
}  // namespace game_test
