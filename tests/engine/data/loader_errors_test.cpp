// Every malformed input gives one precise problem: the file, the line and
// column, the JSON pointer and what was expected versus found.

#include "data_fixture.hpp"

namespace data_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The expected text starts right after the file name. It normally reads ":line:column: pointer:
// message"; where no position is known, it starts with ": " instead.
struct MalformedCase {
    const char* name;
    const char* text;
    const char* expected;  // the whole formatted problem, file name left out
};

// Adds nothing to DataTest; it names the suite and is the base of AssetChecks.
class LoaderErrors : public DataTest {};

TEST_F(LoaderErrors, EachMalformedSceneGivesItsExactProblem) {
    // Has a root and no children, so that a "set" on "Arm" has no object to find.
    Write("templates/ok.json", R"({"format": 1, "root": {"name": "Ok"}})");
    const MalformedCase cases[] = {
        {"not json", "{\"format\": 1,\n \"objects\": [}",
         ":2:14: not valid JSON: syntax error while parsing value - unexpected '}'; expected "
         "'[', '{', or a literal"},
        {"no format", R"({"objects": []})", ":1:1: missing \"format\": 1"},
        {"wrong format", R"({"format": 2})", ":1:12: /format: this build reads format 1, found 2"},
        {"unknown top-level key", R"({"format": 1, "object": []})",
         ":1:25: /object: unknown key \"object\" (did you mean \"objects\"?)"},
        {"objects not a list", R"({"format": 1, "objects": {}})",
         ":1:26: /objects: expected a list of objects, found an object"},
        {"object without a name", "{\"format\": 1, \"objects\": [\n  {\"tag\": \"Untagged\"}]}",
         ":2:3: /objects/0: an object needs a \"name\""},
        {"unknown object key", R"({"format": 1, "objects": [{"name": "A", "postion": [0, 0, 0]}]})",
         ":1:52: /objects/0/postion: unknown key \"postion\" (did you mean \"position\"?)"},
        {"unknown component type",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mvoer"}]}]})",
         ":1:65: /objects/0/components/0/type: unknown component type \"Mvoer\" (did you mean "
         "\"Mover\"?)"},
        {"unknown field",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Sped": 2}]}]})",
         ":1:82: /objects/0/components/0/Sped: Mover has no field \"Sped\" (did you mean "
         "\"Speed\"?)"},
        {"wrong value type",
         "{\"format\": 1, \"objects\": [{\"name\": \"A\", \"components\": [\n"
         "  {\"type\": \"Mover\",\n   \"Speed\": \"fast\"}]}]}",
         ":3:13: /objects/0/components/0/Speed: expected a number, found \"fast\""},
        {"fraction for a whole number",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Count": 2.5}]}]})",
         ":1:83: /objects/0/components/0/Count: expected a whole number, found 2.5"},
        {"bad enum name",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Temper": "angyr"}]}]})",
         ":1:84: /objects/0/components/0/Temper: \"angyr\" is not a Mood; expected one of "
         "\"calm\", \"angry\", \"scared\" (did you mean \"angry\"?)"},
        {"unlisted enum number",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Temper": 3}]}]})",
         ":1:84: /objects/0/components/0/Temper: 3 is not a value of Mood; expected one of "
         "\"calm\", \"angry\", \"scared\""},
        {"vector of the wrong size",
         R"({"format": 1, "objects": [{"name": "A", "position": [1, 2]}]})",
         ":1:53: /objects/0/position: expected [x, y, z], found a list of 2"},
        {"element of a list",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Steps": [1, "x"]}]}]})",
         ":1:87: /objects/0/components/0/Steps/1: expected a number, found \"x\""},
        {"missing object",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Target": "/B"}]}]})",
         ":1:84: /objects/0/components/0/Target: no object at \"/B\""},
        {"path neither absolute nor relative",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Target": "B"}]}]})",
         ":1:84: /objects/0/components/0/Target: \"B\" is neither absolute nor relative: write "
         "\"/B\" for a path from the root or \"./B\" for a child"},
        {"object without the component",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "MarkerRef": "/A"}]}]})",
         ":1:87: /objects/0/components/0/MarkerRef: \"/A\" carries no Marker"},
        {"missing template", R"({"format": 1, "objects": [{"template": "templates/nope.json"}]})",
         ":1:40: /objects/0/template: the template \"templates/nope.json\" could not be loaded "
         "(see its problems)"},
        {"template outside the content folder",
         R"({"format": 1, "objects": [{"template": "../secret.json"}]})",
         ":1:40: /objects/0/template: the template \"../secret.json\" could not be loaded (see "
         "its problems)"},
        {"set on a missing part",
         R"({"format": 1, "objects": [{"template": "templates/ok.json", "set": {"Arm": {"active": false}}}]})",
         ":1:76: /objects/0/set/Arm: the template has no object \"Arm\" (paths are relative to "
         "the template's root, e.g. \"Body/Head\")"},
        {"duplicate key", R"({"format": 1, "objects": [{"name": "A", "name": "B"}]})",
         ":1:41: /objects/0/name: this key appears more than once in its object; keep one"},
        {"layer number out of range", R"({"format": 1, "objects": [{"name": "A", "layer": 32}]})",
         ":1:50: /objects/0/layer: expected a layer name of the project or a number 0..31, "
         "found 32"},
        {"a number past the range of a double",
         R"({"format": 1, "objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
         ": not valid JSON: number overflow parsing '1e400'"},
        {"a number past the range of a float",
         R"({"format": 1, "objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
         ":1:54: /objects/0/position/0: the number 1e+39 is too large"},
        {"a line comment ended by a carriage return",
         "{\"format\": 1, //\r\"objects\": [{\"name\": \"A\"}], \"objects\": []}",
         ":1:46: /objects: this key appears more than once in its object; keep one"},
        {"a byte-order mark", "\xEF\xBB\xBF{\"format\": 1, \"format\": 1}",
         ":1:18: /format: this key appears more than once in its object; keep one"},
        {"a set reaching out of the instance",
         R"({"format": 1, "objects": [{"name": "B"}, {"template": "templates/ok.json", "set": {"../B": {"active": false}}}]})",
         ":1:92: /objects/1/set/..~1B: the template has no object \"../B\" (paths are relative to "
         "the template's root, e.g. \"Body/Head\")"},
        {"colour channel out of range",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Tint": [1, 2, 0]}]}]})",
         ":1:86: /objects/0/components/0/Tint/1: colour channels go from 0 to 1, found 2"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("scenes/t.json", c.text);
        engine::Problems problems;
        auto scene = Build("scenes/t.json", problems);
        std::vector<std::string> lines;
        // A template that can't be loaded also has problems under its own file name. Those are
        // left out, so the comparison covers only what is reported against the scene.
        for (const engine::Problem& problem : problems.List())
            if (problem.file == Shown("scenes/t.json")) lines.push_back(problem.Format());
        // Exactly one line is accepted, so a mistake that set off follow-on problems in the same
        // file would fail its case.
        EXPECT_THAT(lines, ElementsAre(Shown("scenes/t.json") + c.expected));
        // The formatted line of an error carries no severity word, so this states separately that
        // the build counts as failed.
        EXPECT_TRUE(problems.HasErrors());
    }
}

// A component whose fields carry content limits.
class Bounded : public engine::Component {
  public:
    // The defaults of these four fields lie within the limits registered below, so a case that
    // sets one field can't be failed by the other three.
    int32_t Count = 1;
    float Rate = 0.5f;
    std::string Label;
    std::vector<float> Steps;
};

TEST_F(LoaderErrors, FieldsPastTheirLimitsAreLocatedErrorsAndKeepTheirValue) {
    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    // Both ends of Within are allowed values. AtMost counts bytes for a text and items for a list,
    // so "five!" is found to be 5 long against a limit of 4.
    registry.Component<Bounded>()
        .Field("Count", &Bounded::Count, engine::Within(0, 100))
        .Field("Rate", &Bounded::Rate, engine::Within(0, 1.5))
        .Field("Label", &Bounded::Label, engine::AtMost(4))
        .Field("Steps", &Bounded::Steps, engine::AtMost(2));
    // The last list is both too long and wrong in its third item. Only the length is expected, so
    // the limit has to be checked before the items are read.
    const std::pair<const char*, const char*> cases[] = {
        {R"("Count": 101)",
         ":1:85: /objects/0/components/0/Count: expected a whole number from 0 "
         "to 100, found 101"},
        {R"("Count": -1)",
         ":1:85: /objects/0/components/0/Count: expected a whole number from 0 "
         "to 100, found -1"},
        {R"("Rate": 1.75)",
         ":1:84: /objects/0/components/0/Rate: expected a number from 0 to "
         "1.5, found 1.75"},
        {R"("Label": "five!")",
         ":1:85: /objects/0/components/0/Label: expected a text of at "
         "most 4 bytes, found 5"},
        {R"("Steps": [1, 2, "x"])",
         ":1:85: /objects/0/components/0/Steps: expected a list of "
         "at most 2 items, found 3"},
    };
    for (const auto& [field, expected] : cases) {
        SCOPED_TRACE(field);
        // The text before the field is the same in each case, so the columns follow from the
        // name's length: the key starts at column 76, which puts the value of "Count" at 85 and
        // that of the shorter "Rate" at 84.
        Write(
            "scenes/t.json",
            std::string(
                R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Bounded", )") +
                field + "}]}]}");
        engine::Problems problems;
        Build("scenes/t.json", problems);
        EXPECT_THAT(problems.Formatted(), ElementsAre(Shown("scenes/t.json") + expected));
    }
    // The limits themselves are values like any other.
    Write("scenes/t.json",
          R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Bounded",
              "Count": 100, "Rate": 0, "Label": "four", "Steps": [1, 2]}]}]})");
    engine::Problems problems;
    auto scene = Build("scenes/t.json", problems);
    // The streamed part is evaluated only when the check fails, and then the list has a first
    // entry to show.
    EXPECT_TRUE(problems.Empty()) << problems.Formatted().front();
    // RemoveTestTypes doesn't know this type, so the test takes it out of the global registry
    // itself. The checks above are EXPECTs, which carry on after a failure, so a failed one
    // doesn't skip this line.
    registry.Remove<Bounded>();
}

// Loading a.json needs b.json, which needs a.json again while the first load is still under way.
// The loader has to notice this and give up, or it would recurse without end.
TEST_F(LoaderErrors, AssetsThatReferToThemselvesAreReportedNotFollowed) {
    Write("guns/a.json", R"({"format": 1, "type": "Gun", "Backup": "guns/b.json"})");
    Write("guns/b.json", R"({"format": 1, "type": "Gun", "Backup": "guns/a.json"})");
    engine::Problems problems;
    EXPECT_EQ(content_->LoadAsset<Gun>("guns/a.json", problems), nullptr);
    // Contains leaves room for further problems from the files along the chain, which fail because
    // the asset they refer to failed.
    EXPECT_THAT(problems.Formatted(), testing::Contains(HasSubstr("the asset uses itself")));
}

// An asset type with a check of the whole record: a zoom of 0 or less makes
// it useless (an error), a sight without rings is only odd (a warning).
struct Sight {
    // The default is a value that the check refuses, so a file that leaves Zoom out is an error.
    // Rings starts at 1 and may be left out without a warning.
    float Zoom = 0.0f;
    int32_t Rings = 1;
};

// Gives a scene a field through which it can refer to a Sight file. It is registered only in the
// test that needs it.
class Holder : public engine::Component {
  public:
    std::shared_ptr<const Sight> Scope;
};

// Registers Sight before each of its tests and removes it afterwards, on top of the types that
// DataTest has already put in the same registry.
class AssetChecks : public LoaderErrors {
  protected:
    void SetUp() override {
        engine::TypeRegistry::Global()
            .Asset<Sight>("Sight", "sights")
            .Field("Zoom", &Sight::Zoom)
            .Field("Rings", &Sight::Rings)
            .LoadFile(".txt",
                      [](const std::filesystem::path& path, const std::string&, engine::Problems&) {
                          // This reader reports nothing itself. The record it returns still goes
                          // through the check below, which is how "-1" in a text file comes to be
                          // refused.
                          auto sight = std::make_shared<Sight>();
                          // A text that isn't a number leaves Zoom at 0, which the check refuses
                          // as well.
                          std::ifstream(path) >> sight->Zoom;
                          return sight;
                      })
            .Check([](const Sight& sight, const engine::ReadContext& context) {
                // The check returns nothing, so its verdict lies in what it reports: an error
                // makes the load fail, while a warning is listed and the asset is still returned.
                // The name passed to At becomes the pointer, "/Zoom".
                if (sight.Zoom <= 0.0f) context.At("Zoom").Error("a Zoom above 0 is needed");
                if (sight.Rings == 0) context.At("Rings").Warning("no rings to aim by");
            });
    }
    void TearDown() override { engine::TypeRegistry::Global().Remove<Sight>(); }
};

TEST_F(AssetChecks, RunOnEveryCleanReadAndLocateWhatTheyFind) {
    // Holds the outcome and the problems separately, because a file may load and still have
    // something to report, as the one without rings does.
    struct Case {
        const char* file;
        const char* text;
        bool loads;
        std::vector<std::string> problems;  // file name left out
    };
    // The ending of the name picks the reader. In a JSON file the check's problem is located at
    // the field's value: on the second line of flat.json the 0 is at column 10. A text file has no
    // such positions, so only the pointer is left. In typo.json Zoom never gets a value, yet the
    // check's complaint about it must not appear beside the one about its type.
    const Case cases[] = {
        {"sights/fine.json", R"({"format": 1, "type": "Sight", "Zoom": 2})", true, {}},
        {"sights/flat.json",
         "{\"format\": 1, \"type\": \"Sight\",\n \"Zoom\": 0}",
         false,
         {":2:10: /Zoom: a Zoom above 0 is needed"}},
        // Left out, the field is located at the file's start but still named.
        {"sights/unset.json",
         R"({"format": 1, "type": "Sight"})",
         false,
         {":1:1: /Zoom: a Zoom above 0 is needed"}},
        {"sights/bare.json",
         "{\"format\": 1, \"type\": \"Sight\", \"Zoom\": 3,\n \"Rings\": 0}",
         true,
         {":2:11: warning: /Rings: no rings to aim by"}},
        // A record that did not read is not checked as well.
        {"sights/typo.json",
         R"({"format": 1, "type": "Sight", "Zoom": "x"})",
         false,
         {":1:40: /Zoom: expected a number, found \"x\""}},
        {"sights/plain.txt", "-1", false, {": /Zoom: a Zoom above 0 is needed"}},
    };
    // Each case has a file name of its own, so none can be answered with an asset that an earlier
    // case loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        engine::Problems problems;
        auto sight = content_->LoadAsset<Sight>(c.file, problems);
        EXPECT_EQ(sight != nullptr, c.loads);
        std::vector<std::string> expected;
        for (const std::string& problem : c.problems)
            expected.push_back(Shown(c.file) + problem);
        // Compares the whole list, in order, so an extra problem fails the case as surely as a
        // missing one; for the clean file the list has to be empty.
        EXPECT_EQ(problems.Formatted(), expected);
    }
}

// A scene loading a failed asset fails with it; the asset's own problem comes first.
TEST_F(AssetChecks, ASceneReferringToAFailedAssetFailsWithIt) {
    engine::TypeRegistry::Global().Component<Holder>().Field("Scope", &Holder::Scope);
    // Zoom is left out, so it stays at 0 and the check refuses the asset. With no value to point
    // at, the problem is placed at 1:1.
    Write("sights/flat.json", R"({"format": 1, "type": "Sight"})");
    Write("scenes/s.json", R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "Holder", "Scope": "sights/flat.json"}]}]})");
    engine::Problems problems;
    Build("scenes/s.json", problems);
    engine::TypeRegistry::Global().Remove<Holder>();
    // ElementsAre also fixes the order: the cause in the asset's file comes before the scene's
    // reference to it. The problems are plain text by now, so they can be compared after Holder
    // has been removed.
    EXPECT_THAT(problems.Formatted(),
                ElementsAre(Shown("sights/flat.json") + ":1:1: /Zoom: a Zoom above 0 is needed",
                            HasSubstr("/objects/0/components/0/Scope: the asset "
                                      "\"sights/flat.json\" could not be loaded")));
}

// A JSON pointer is either empty or starts with a slash, so "a" is not one, although the document
// has a key of that name. Locate has to return all the same and falls back to the start of the
// text; the value that "/a" would name is at column 7.
TEST_F(LoaderErrors, LocatingAPointerWithoutASlashEnds) {
    engine::Problems problems;
    auto document = engine::JsonDocument::Parse("x.json", R"({"a": 1})", problems);
    // The document is dereferenced next, which is allowed only if the parse gave one.
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->Locate("a"), std::make_pair(1, 1));
}

TEST_F(LoaderErrors, AllProblemsOfAFileAreListed) {
    // The mistakes are spread over two fields of one component, a second object and a third, so
    // the count is reached only if the loader carries on after each of them. The third object
    // counts twice: "nom" is an unknown key, and "name" is still missing.
    Write("scenes/t.json", R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "Mover", "Speed": "x", "Count": "y"}]},
        {"name": "B", "components": [{"type": "Nope"}]},
        {"nom": "C"}
    ]})");
    engine::Problems problems;
    Build("scenes/t.json", problems);
    EXPECT_EQ(problems.ErrorCount(), 5u);  // two fields, a type, a key and a missing name
}

TEST_F(LoaderErrors, LimitsRejectHugeDeepOrCrowdedFiles) {
    engine::ContentLimits limits;
    limits.json.max_bytes = 200;
    limits.json.max_depth = 8;
    limits.max_objects_per_file = 5;
    // A second library over the same folder and world, so the tight limits apply to this test's
    // loads and leave content_ as it was.
    engine::ContentLibrary small(World(), root_, engine::TypeRegistry::Global(), limits);
    // Each text breaks one limit and keeps the others. The first is 26 + 300 + 2 = 328 bytes long
    // against 200, nearly all of it spaces. The second is short but nested too deep. The third has
    // six objects against five, in fewer than 200 bytes and only five levels deep.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(R"({"format": 1, "objects": [)") + std::string(300, ' ') + "]}",
         "bytes; content files may be at most 200 bytes"},
        {R"({"format": 1, "objects": [[[[[[[[[]]]]]]]]]})", "nest deeper than 8 levels"},
        {R"({"format": 1, "objects": [{"name": "A", "children": [{"name": "B"}, {"name": "C"},
            {"name": "D"}, {"name": "E"}, {"name": "F"}]}]})",
         "makes more than 5 objects"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(message);
        Write("scenes/t.json", text);
        engine::Problems problems;
        engine::Scene scene(World(), "t", "", -1);
        EXPECT_FALSE(small.BuildScene(scene, "scenes/t.json", problems));
        // One error and no more: a file over a limit is given up at once, without a list of what
        // else might be wrong in it. It also makes the index below valid.
        ASSERT_EQ(problems.ErrorCount(), 1u);
        EXPECT_THAT(problems.List()[0].message, HasSubstr(message));
    }
}

TEST_F(LoaderErrors, ATemplateThatUsesItselfIsReportedNotFollowed) {
    Write("templates/a.json", R"({"format": 1, "root": {"template": "templates/b.json"}})");
    Write(
        "templates/b.json",
        R"({"format": 1, "root": {"name": "B", "children": [{"template": "templates/a.json"}]}})");
    engine::Problems problems;
    EXPECT_EQ(content_->LoadTemplate("templates/a.json", problems), nullptr);
    std::vector<std::string> lines = problems.Formatted();
    // The files on the way back out of the loop may add problems of their own, so only the
    // presence of this one is required.
    EXPECT_THAT(lines, testing::Contains(HasSubstr("the template uses itself")));
}

// The broken scene fails in a field of its only object, after the name "Bad" has been read, so a
// loader that built straight into the world would leave traces of it.
TEST_F(LoaderErrors, ABrokenSceneNeverReplacesTheLoadedOne) {
    Write("scenes/good.json", R"({"format": 1, "objects": [{"name": "Good"}]})");
    Write(
        "scenes/bad.json",
        R"({"format": 1, "objects": [{"name": "Bad", "components": [{"type": "Mover", "Speed": []}]}]})");
    World().SetBuildList(
        {content_->Source("scenes/good.json"), content_->Source("scenes/bad.json")});
    ASSERT_TRUE(World().LoadSceneNow(0));
    std::vector<std::string> reported;
    // Added after the good scene has loaded, so whatever it records comes from the second load.
    World().SceneLoadFailed().Add(
        [&](const std::vector<std::string>& errors) { reported = errors; });
    World().LoadScene(1);
    // LoadScene only asks for the load, unlike LoadSceneNow, whose result is returned at once; the
    // outcome is looked at after a step of the world.
    Step();
    // Both halves are needed: the old scene has to be still there, and nothing of the new one may
    // have been added to it.
    EXPECT_NE(World().FindObject("Good"), nullptr);
    EXPECT_EQ(World().FindObject("Bad"), nullptr);
    // The listener gets the formatted lines with the full location. The empty list given for Speed
    // is described by its length, hence "a list of 0".
    EXPECT_THAT(reported, ElementsAre(Shown("scenes/bad.json") +
                                      ":1:85: /objects/0/components/0/Speed: expected a number, "
                                      "found a list of 0"));
}

}  // namespace
}  // namespace data_test
