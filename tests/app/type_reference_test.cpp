// `railstrike types`: the field reference printed from the registry, its command
// line and what the executable prints.

#include "app/type_reference.hpp"

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/exit_codes.hpp"
#include "app/register_types.hpp"
#include "binary_run.hpp"
#include "engine/data/type_registry.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

// These tests check the text that describes the registered types, first by calling the printing
// functions on the global registry and then by parsing the command line and running the
// executable. The fixture registers the types, and its Type helper prints one of them and splits
// the text into lines, with the heading at index 0 and the fields and operations after it. One
// test walks the whole registry against that layout, while the others pin chosen lines and
// headings. The command tests need no fixture, since the executable runs as a separate process.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class TypeReference : public testing::Test {
  protected:
    // The global registry, as the command uses: enumerations and asset types are
    // named from it.
    TypeReference() { RegisterAllTypes(); }

    // An unknown name is recorded as a failure but does not end the test, so callers may get an
    // empty list. Those that use at() then get an exception instead of an invalid read.
    std::vector<std::string> Type(const std::string& name) {
        std::ostringstream out;
        EXPECT_TRUE(PrintType(registry_, name, out)) << name;
        return LinesOf(out.str());
    }

    // Shared by the whole process, so registration runs again on the same object for each test of
    // this fixture.
    engine::TypeRegistry& registry_ = engine::TypeRegistry::Global();
};

// The reference is the registry: every field and operation of every type is in
// it, under its type's heading, in the order of registration.
TEST_F(TypeReference, EveryTypeShowsEveryFieldAndOperationItRegistered) {
    std::ostringstream out;
    PrintTypes(registry_, out);
    const std::string all = out.str();
    std::vector<const engine::TypeInfo*> types;
    for (const std::string& name : registry_.ComponentNames())
        types.push_back(registry_.Find(name));
    for (const engine::TypeInfo* asset : registry_.AssetTypes())
        types.push_back(asset);
    // Guards against passing on an empty or barely filled registry, where the loop below would
    // check next to nothing.
    ASSERT_GT(types.size(), 50u);
    for (const engine::TypeInfo* type : types) {
        SCOPED_TRACE(type->name);
        std::vector<std::string> lines = Type(type->name);
        ASSERT_FALSE(lines.empty());
        EXPECT_THAT(lines[0], testing::StartsWith(type->name + ": "));
        EXPECT_NE(all.find(lines[0] + "\n"), std::string::npos) << "missing from the full list";
        std::size_t at = 1;
        for (const engine::FieldInfo& field : type->fields) {
            ASSERT_LT(at, lines.size()) << field.name;
            // The space after the name keeps a longer name that starts the same way from matching:
            // a field Type is not satisfied by a line for TypeName.
            EXPECT_THAT(lines[at++], testing::StartsWith("  " + field.name + " ")) << field.name;
        }
        for (const engine::OperationInfo& operation : type->operations) {
            ASSERT_LT(at, lines.size()) << operation.name;
            EXPECT_THAT(lines[at++], testing::StartsWith("  operation " + operation.name));
        }
    }
}

// Columns: name, the default as a file writes it, what a file must write.
TEST_F(TypeReference, FieldsShowTheirDefaultAndWhatAFileWrites) {
    const struct {
        const char* type;
        const char* line;  // a regular expression for the whole line
    } cases[] = {
        {"WeaponSO", R"(  Type +"Bullet" +one of "Bullet", "Arrow", "SlicingArrow", "Disc")"},
        {"WeaponSO", R"(  AmmoPool +0 +a whole number)"},
        {"WeaponSO", R"(  WeaponModel +null +a template file .*)"},
        {"ScrollView", R"(  DecelerationRate +0\.135 +a number)"},  // float precision
        {"Canvas", R"(  ReferenceResolution +\[1080, 1920\] +\[x, y\])"},
        {"Button", R"(  PressedColor +"#c7c7c7" +.*)"},
        {"LevelNumberText", R"(  Prefix +"LEVEL " +a string)"},
        {"WeaponController", R"(  DefaultWeapon +null +a WeaponSO file)"},
        // Named although the weapons register after the route.
        {"PlayerController",
         R"(  Weapon +null +the path of an object carrying a WeaponController)"},
        {"LegacyAnimation", R"(  operation Play: argument a string)"},
        {"PlayerStats", R"(  operation TakeDamage: argument a number)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // MatchesRegex has to match the entire line, so each pattern covers every column, and its
        // " +" absorbs the padding, whose width the test leaves open. Contains accepts the line at
        // any position in the type's text.
        EXPECT_THAT(Type(c.type), testing::Contains(MatchesRegex(c.line)));
    }
}

TEST_F(TypeReference, HeadingsSayTheKindFolderAndAnOrderThatIsNotTheDefault) {
    const std::pair<const char*, const char*> cases[] = {
        {"WeaponSO", "WeaponSO: asset, files in content/weapons/"},
        {"AudioClip", "AudioClip: asset, files in content/sounds/ (.wav or .json)"},
        {"PlayerController", "PlayerController: component, execution order -10"},
        {"WeaponController", "WeaponController: component"},
        {"EnemyStage", "EnemyStage: component"},
    };
    // The headings are compared whole. WeaponController therefore also shows that nothing about
    // execution order is printed for it, while PlayerController has its -10.
    for (const auto& [type, heading] : cases)
        EXPECT_EQ(Type(type).at(0), heading);
    EXPECT_EQ(Type("EnemyStage").at(1), "  no fields");
    EXPECT_THAT(Type("AnimationClip").at(1), HasSubstr("content/README.md"));
}

TEST(TypesCommand, ParsesWithAndWithoutAType) {
    const char* all[] = {"railstrike", "types"};
    // The count includes the program name, so 2 means the command alone, 3 adds a type and 4 has
    // one word too many.
    auto parsed = ParseOptions(2, all);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    EXPECT_EQ(std::get<Options>(parsed).command, Command::Types);
    // No value here stands for all types, which is how the command without an argument is told
    // from one that names a type.
    EXPECT_FALSE(std::get<Options>(parsed).types_type.has_value());
    const char* one[] = {"railstrike", "types", "WeaponSO"};
    parsed = ParseOptions(3, one);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    EXPECT_EQ(std::get<Options>(parsed).types_type, "WeaponSO");
    const char* two[] = {"railstrike", "types", "WeaponSO", "Extra"};
    // A surplus word ends parsing with a ParseExit instead of being ignored.
    EXPECT_TRUE(std::holds_alternative<ParseExit>(ParseOptions(4, two)));
}

TEST(TypesCommand, TheExecutablePrintsATypeOrNamesTheNearestOne) {
    testing_support::TempFolder folder;
    testing_support::Finished weapon =
        testing_support::RunBinary(folder.Path(), {"types", "WeaponSO"});
    EXPECT_EQ(weapon.exit_code, kExitOk) << weapon.err;
    EXPECT_THAT(weapon.out, testing::StartsWith("WeaponSO: asset, files in content/weapons/\n"));
    // The two spaces after the name are literal, so this line also pins the column padding that
    // the patterns above leave open.
    EXPECT_THAT(weapon.out, HasSubstr("  BulletsPerMinute  0 "));
    EXPECT_EQ(weapon.err, "");

    // Only the case of the last letter differs, so this shows that names are matched by exact case
    // and that a near miss still gets a suggestion. The message goes to stderr and stdout stays
    // empty.
    testing_support::Finished typo =
        testing_support::RunBinary(folder.Path(), {"types", "WeaponSo"});
    EXPECT_EQ(typo.exit_code, kExitUsage);
    EXPECT_EQ(typo.out, "");
    EXPECT_EQ(typo.err,
              "railstrike types: no component or asset type \"WeaponSo\" (did you mean "
              "\"WeaponSO\"?)\n");

    testing_support::Finished every = testing_support::RunBinary(folder.Path(), {"types"});
    EXPECT_EQ(every.exit_code, kExitOk);
    // The line breaks on both sides make this match a complete heading line, and one that is not
    // the first line of the output.
    EXPECT_THAT(every.out, HasSubstr("\nWaypointScript: component\n"));
    EXPECT_THAT(every.out, HasSubstr("\nWeaponSO: asset, files in content/weapons/\n"));
}

}  // namespace
}  // namespace railstrike
