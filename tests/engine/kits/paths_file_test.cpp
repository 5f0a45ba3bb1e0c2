// BezierPath files: what a good one gives, and the exact problem of each bad one.

#include <gmock/gmock.h>

#include "paths_fixture.hpp"

namespace kits_test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Checks loading path assets from JSON through the content library. Tests write files into the
// fixture's temporary content folder, load them and look at the path together with the list of
// problems, where a good file gives a path and no problems and a bad one gives null and exact
// messages. The last test turns to the content folder named by RAILSTRIKE_CONTENT and loads each
// path in it.
class PathFiles : public PathsTest {};

TEST_F(PathFiles, AFileGivesItsSpaceAndControlPoints) {
    // The text holds a comment, which the loader accepts, and names no space, so the path must
    // come out in world space. Seven points are two segments that share the anchor (0, 0, 3).
    Write("paths/a.json", R"({"format": 1, "type": "BezierPath",
        // a hop forward
        "points": [[0, 0, 0], [0, 1, 1], [0, 1, 2], [0, 0, 3],
                   [0, -1, 4], [0, 0, 5], [0, 0, 6]]})");
    Write("paths/b.json", R"({"format": 1, "type": "BezierPath", "space": "local",
        "points": [[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0]]})");
    engine::Problems problems;
    auto a = Load("paths/a.json", problems);
    auto b = Load("paths/b.json", problems);
    ASSERT_TRUE(a && b) << testing::PrintToString(problems.Formatted());
    EXPECT_TRUE(problems.Empty());
    EXPECT_EQ(a->Space(), engine::PathSpace::World);
    EXPECT_EQ(a->SegmentCount(), 2);
    ExpectNear(a->ControlPoints()[4], {0, -1, 4});
    ExpectNear(a->PointAtTime(1), {0, 0, 6});
    EXPECT_EQ(b->Space(), engine::PathSpace::Local);
    EXPECT_NEAR(b->Length(), 3.0f, 1e-5f);
    // This compares pointers, not contents: a different spelling of the same file must lead to the
    // instance already loaded.
    EXPECT_EQ(Load("paths/./a.json", problems), a);  // one instance per file
}

// A path file of `count` control points along x.
std::string PathOfPoints(std::size_t count) {
    // PathOfPoints(3) lists [0, 0, 0], [1, 0, 0], [2, 0, 0]. The comma goes before every point but
    // the first, so that none trails at the end.
    std::string text = R"({"format": 1, "type": "BezierPath", "points": [)";
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? ", [" : "[") + std::to_string(i) + ", 0, 0]";
    return text + "]}";
}

TEST_F(PathFiles, EachMalformedFileGivesItsExactProblems) {
    // Each position is the line and column, from 1, of the value at fault, followed by its place
    // in the document. The points list of a one-line file starts at column 47, while a missing key
    // has no place of its own and is reported at the opening brace, 1:1. For a wrong count the
    // advice leads to the nearest valid ones: 5 lies between 4 and 7, so remove 1 or add 2.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> expected;  // formatted problems, file name left out
    } cases[] = {
        {"fewer than four points",
         R"({"format": 1, "type": "BezierPath", "points": [[0, 0, 0], [1, 0, 0]]})",
         {":1:47: /points: a path needs at least 4 control points (anchor, handle, handle, "
          "anchor), found 2"}},
        {"a handle short of a segment",
         R"({"format": 1, "type": "BezierPath", "points": [[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0], [4, 0, 0]]})",
         {":1:47: /points: expected 3n+1 control points (each segment adds two handles and an "
          "anchor), found 5: remove 1 or add 2"}},
        {"an anchor short of a segment",
         "{\"format\": 1, \"type\": \"BezierPath\",\n \"points\": [[0, 0, 0], [1, 0, 0], [2, 0, "
         "0], [3, 0, 0], [4, 0, 0], [5, 0, 0]]}",
         {":2:12: /points: expected 3n+1 control points (each segment adds two handles and an "
          "anchor), found 6: remove 2 or add 1"}},
        {"a coordinate that is not a number",
         R"({"format": 1, "type": "BezierPath", "points": [[0, 0, 0], [1, 0, "up"], [2, 0, 0], [3, 0, 0]]})",
         {":1:66: /points/1/2: expected a number, found \"up\""}},
        {"a point of two numbers",
         R"({"format": 1, "type": "BezierPath", "points": [[0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0]]})",
         {":1:48: /points/0: expected [x, y, z], found a list of 2"}},
        {"points that are not a list",
         R"({"format": 1, "type": "BezierPath", "points": 4})",
         {":1:47: /points: expected a list of control points [x, y, z], found 4"}},
        {"no points",
         R"({"format": 1, "type": "BezierPath"})",
         {":1:1: missing \"points\": a list of 3n+1 control points [x, y, z]"}},
        {"an unknown space",
         R"({"format": 1, "type": "BezierPath", "space": "global", "points": [[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0]]})",
         {":1:46: /space: \"global\" is not a PathSpace; expected one of \"world\", \"local\" "
          "(did you mean \"local\"?)"}},
        {"a misspelt key",
         R"({"format": 1, "type": "BezierPath", "pionts": []})",
         {":1:47: /pionts: a BezierPath has no \"pionts\" (did you mean \"points\"?)",
          ":1:1: missing \"points\": a list of 3n+1 control points [x, y, z]"}},
        {"points near the float range, whose length overflows",
         R"({"format": 1, "type": "BezierPath", "points": [[-3e38, 0, 0], [3e38, 0, 0], [-3e38, 0, 0], [3e38, 0, 0]]})",
         {":1:47: /points: the path's length is not a finite number: its control points lie too "
          "far apart (keep them within a few thousand units of each other)"}},
        {"more segments than a path may have",
         PathOfPoints(3 * 1024 + 4),
         {":1:47: /points: a path has at most 1024 segments (3073 control points), found 3076 "
          "control points"}},
        {"every bad point and the count together",
         R"({"format": 1, "type": "BezierPath", "points": [[0, 0, null], [1, 0, 0], "up", [3, 0, 0], [4, 0, 0]]})",
         {":1:55: /points/0/2: expected a number, found null",
          ":1:73: /points/2: expected [x, y, z], found \"up\"",
          ":1:47: /points: expected 3n+1 control points (each segment adds two handles and an "
          "anchor), found 5: remove 1 or add 2"}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The library keeps one instance per file, so each case gets a file name of its own and
        // cannot meet the result of an earlier one.
        const std::string file = "paths/bad" + std::to_string(index++) + ".json";
        Write(file, c.text);
        std::vector<std::string> expected;
        // The expected lines begin at the colon after the file name, so the name as problems show
        // it is put in front here.
        for (const std::string& line : c.expected)
            expected.push_back(Shown(file) + line);
        engine::Problems problems;
        EXPECT_EQ(Load(file, problems), nullptr);
        // The order counts as well as the text. In the last case the bad points come first, in
        // list order, and the count problem follows although its column is smaller.
        EXPECT_THAT(problems.Formatted(), ElementsAreArray(expected));
    }
}

TEST_F(PathFiles, TheExamplePathsLoadCleanly) {
    // A second library reads the content folder itself instead of the temporary one, with the
    // fixture's registry, so the same types are known to it.
    engine::ContentLibrary shipped(World(), RAILSTRIKE_CONTENT, registry_);
    int loaded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(RAILSTRIKE_CONTENT) / "paths")) {
        if (entry.path().extension() != ".json") continue;
        // Assets are named relative to the content folder, and generic_string gives forward
        // slashes on every platform.
        std::string relative =
            std::filesystem::relative(entry.path(), RAILSTRIKE_CONTENT).generic_string();
        SCOPED_TRACE(relative);
        engine::Problems problems;
        auto path = shipped.LoadAsset<engine::BezierPath>(relative, problems);
        EXPECT_THAT(problems.Formatted(), ElementsAre());
        // This stops the test at a path that failed to load, before the next line would use the
        // null pointer.
        ASSERT_NE(path, nullptr);
        EXPECT_GT(path->Length(), 0.0f);
        ++loaded;
    }
    // Without this, a folder with no path files would pass, as the loop would have checked
    // nothing.
    EXPECT_GE(loaded, 1);
}

}  // namespace
}  // namespace kits_test
