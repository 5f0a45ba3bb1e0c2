// The built railstrike executable, run as a user would: exit codes, what goes
// to stdout and stderr, the report file and the store file.

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/exit_codes.hpp"
#include "binary_run.hpp"
#include "engine/storage/key_value_store.hpp"
#include "result_line.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;
using testing_support::Finished;
using testing_support::ParseResultLine;
using testing_support::ReadFile;
using testing_support::RunBinary;
using testing_support::TempFolder;

// Runs the built executable as a separate process and judges it by its exit code, its two output
// streams and the files it leaves. Tests on the fixture work in a temporary folder of their own,
// and runs within one test that pass DataDir() share a store, which lets one run see what an
// earlier one saved. Tests that need faulty content copy the real content folder, spoil the copy
// and point the program at it, so the source content stays as it is. Expected error positions are
// line and column, counted from 1 in the spoiled text, so changing that text moves them. The last
// test goes through a shell instead of the fixture.
class RailstrikeBinaryTest : public testing::Test {
  protected:
    // Runs the executable with `args` in the temp folder, so that nothing the
    // run writes lands elsewhere.
    Finished Run(const std::vector<std::string>& args) { return RunBinary(folder_.Path(), args); }

    // Gives the same path on each call within a test, so consecutive runs open the same store.
    std::string DataDir() const { return (folder_.Path() / "data").string(); }

    // GoogleTest builds a new fixture object for each test, so no store or report carries over
    // from one test to the next.
    TempFolder folder_;
};

TEST_F(RailstrikeBinaryTest, HeadlessRunPrintsTheResultLineAndWritesTheReport) {
    std::filesystem::path report = folder_.Path() / "report.json";
    Finished run = Run({"--headless", "--demo", "--frames", "120", "--data-dir", DataDir(),
                        "--report", report.string()});
    // Stops here on failure, with stderr as the explanation, since a failed run has no result to
    // look at.
    ASSERT_EQ(run.exit_code, kExitOk) << run.err;

    std::optional<RunSummary> printed = ParseResultLine(run.out);
    ASSERT_TRUE(printed.has_value()) << run.out;
    EXPECT_EQ(printed->status, "none");
    EXPECT_EQ(printed->frames, 120u);
    // Object and routine counts are only required to be above zero, so the demo scene can change
    // without an edit here. The report must still repeat the printed figures exactly.
    EXPECT_GT(printed->objects, 0u);
    EXPECT_GT(printed->routines, 0u);
    // The `false` turns parse exceptions off: bad JSON yields a discarded value, which fails the
    // is_object check and prints the file's text.
    nlohmann::json written = nlohmann::json::parse(ReadFile(report), nullptr, false);
    ASSERT_TRUE(written.is_object()) << ReadFile(report);
    // Pins the set of keys: scene, ads, status, frames, objects and routines. Adding a key to the
    // report means raising this number. It has to come before the `written["ads"]` lookup, because
    // operator[] on a non-const object inserts a missing key and would change the size.
    EXPECT_EQ(written.size(), 6u);
    // The fallback is a value the check cannot accept, so a missing key fails instead of passing
    // as 0.
    EXPECT_EQ(written.value("scene", -2), 0);
    EXPECT_TRUE(written["ads"].is_object());
    EXPECT_EQ(written.value("status", ""), "none");
    EXPECT_EQ(written.value("frames", -1), 120);
    EXPECT_EQ(written.value("objects", std::size_t{0}), printed->objects);
    EXPECT_EQ(written.value("routines", std::size_t{0}), printed->routines);
    // Even a demo run creates the store file in the data folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(DataDir()) /
                                                 engine::KeyValueStore::kFileName));
}

// The default run starts at the boot scene, which loads the level reached.
TEST_F(RailstrikeBinaryTest, TheDefaultRunBootsIntoTheLevelReachedAndStoresTheVersion) {
    const std::string content = RAILSTRIKE_CONTENT;
    std::filesystem::path report = folder_.Path() / "report.json";
    // Both calls use the same data folder, so the second run starts from what the store holds by
    // then. The lambda returns a value, which rules out ASSERT macros inside it, as they return
    // nothing on failure.
    auto scene_after_run = [&] {
        Finished run = Run({"--headless", "--frames", "600", "--data-dir", DataDir(), "--content",
                            content, "--report", report.string()});
        EXPECT_EQ(run.exit_code, kExitOk) << run.err;
        return nlohmann::json::parse(ReadFile(report), nullptr, false).value("scene", -1);
    };
    // With a fresh store the boot scene leads to scene 1.
    EXPECT_EQ(scene_after_run(), 1);
    std::filesystem::path store_file =
        std::filesystem::path(DataDir()) / engine::KeyValueStore::kFileName;
    {
        // The inner block ends this store's life before the second run opens the same file.
        std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::Open(store_file);
        EXPECT_EQ(store->GetString("app.version"), "0.1.0");
        // Stands in for a player's progress: with 3 stored, the next run must end in scene 3.
        store->SetInt("CurrentLevel", 3);
    }
    EXPECT_EQ(scene_after_run(), 3);
}

TEST_F(RailstrikeBinaryTest, ExitCodesAndMessages) {
    const std::string content = RAILSTRIKE_CONTENT;
    // One run of the program. An empty err_has matches any stderr, since every string contains the
    // empty one, so that row makes no claim about it. Rows with prints_result set must ask for 3
    // frames, because the loop looks for that count.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        std::string err_has;
        bool prints_result;
    };
    // The "no content folder here" row relies on the working directory: the default content path
    // is relative, and the temporary folder holds no `content`. The last row shows that leaving
    // out --headless is not an error: the run goes ahead headless and says so on stderr.
    const Case cases[] = {
        {"unknown flag",
         {"--headless", "--bogus"},
         kExitUsage,
         "--bogus\nRun `railstrike --help`",
         false},
        {"scene and level", {"--scene", "a.json", "--level", "1"}, kExitUsage, "excludes", false},
        {"demo and level", {"--demo", "--level", "1"}, kExitUsage, "excludes", false},
        {"no content folder here",
         {"--headless"},
         kExitSceneLoad,
         "content/project.json: cannot read the file",
         false},
        {"scene outside the content folder",
         {"--headless", "--content", content, "--scene", "levels/one.json"},
         kExitSceneLoad,
         "is not inside the content folder",
         false},
        {"level past the build list",
         {"--headless", "--content", content, "--level", "99"},
         kExitSceneLoad,
         "there is no scene 99 in the build list",
         false},
        {"a content scene",
         {"--headless", "--content", content, "--scene", content + "/scenes/sandbox.json",
          "--frames", "3"},
         kExitOk,
         "",
         true},
        {"no --headless", {"--demo", "--frames", "3"}, kExitOk, "running headless", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // Added to the usage-error rows as well, so that a run which wrongly gets past its
        // arguments still stores its data in the temporary folder.
        args.insert(args.end(), {"--data-dir", DataDir()});
        Finished run = Run(args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.err_has));
        if (c.prints_result) {
            // The space after the 3 matters: without it, frames=30 would match too.
            EXPECT_THAT(run.out, StartsWith("result: status=none frames=3 "));
        } else {
            // A refused run leaves stdout empty, so a script reading the result line gets nothing
            // to misread.
            EXPECT_EQ(run.out, "");
        }
    }
}

// Problems first, then the summary, all on stdout: a pipe into an editor or
// `grep` sees both.
TEST_F(RailstrikeBinaryTest, ValidatePrintsLocatedProblemsThenTheSummaryAndFailsOnErrors) {
    // The numbers of scenes, templates and assets are left open, so adding content does not break
    // the test. MatchesRegex has to match the whole text, so an extra line of output fails.
    const std::string counts =
        "railstrike validate: [0-9]+ scenes, [0-9]+ templates, [0-9]+ assets: ";
    // The project's own content must pass without a single warning, not just without errors.
    Finished clean = Run({"validate", RAILSTRIKE_CONTENT});
    EXPECT_EQ(clean.exit_code, kExitOk) << clean.out;
    EXPECT_THAT(clean.out, MatchesRegex(counts + "0 errors, 0 warnings\n"));
    EXPECT_EQ(clean.err, "");

    std::filesystem::path broken = folder_.Path() / "broken";
    std::filesystem::copy(RAILSTRIKE_CONTENT, broken, std::filesystem::copy_options::recursive);
    std::ofstream(broken / "scenes" / "route-sandbox.json")
        << "{\"format\": 1, \"objects\": [\n  {\"name\": \"A\", \"components\": [{\"type\": "
           "\"Spiner\"}]}]}";
    Finished run = Run({"validate", broken.string()});
    EXPECT_EQ(run.exit_code, kExitFailure);
    const std::string problem = (broken / "scenes" / "route-sandbox.json").string() +
                                ":2:41: /objects/0/components/0/type: unknown component type "
                                "\"Spiner\" (did you mean \"Spinner\"?)\n";
    // ASSERT, because the substr call below throws if the output is shorter than the expected
    // problem.
    ASSERT_THAT(run.out, StartsWith(problem));
    EXPECT_THAT(run.out.substr(problem.size()), MatchesRegex(counts + "1 errors, 0 warnings\n"));
    EXPECT_EQ(run.err, "");
}

// A copied content folder whose pistol cannot fire fails validation and level 1,
// which carries it, with the same located problem; a pistol that fires oddly is
// the same warning in both, and the level plays.
TEST_F(RailstrikeBinaryTest, ABrokenWeaponIsReportedByValidationAndByTheLevel) {
    const std::string start = R"({"format": 1, "type": "WeaponSO", "WeaponID": "pistol",
 "WeaponModel": "templates/weapons/pistol_model.json",
 "Ammo": "templates/weapons/bullet.json", "AmmoSpeed": 80,
)";
    const struct {
        const char* name;
        std::string pistol;
        const char* problem;  // after the file's name
        // The two exit codes differ for an error: validation ends with kExitFailure, the game with
        // kExitSceneLoad. A warning leaves both at kExitOk.
        int validate_exit;
        int level_exit;
    } cases[] = {
        {"an empty pool", start + R"( "AmmoPool": 0})",
         ":4:14: /AmmoPool: AmmoPool 0 leaves the pool empty", kExitFailure, kExitSceneLoad},
        {"automatic without a rate", start + R"( "AmmoPool": 12, "Automatic": true})",
         ":1:1: warning: /BulletsPerMinute: BulletsPerMinute 0 on an automatic weapon", kExitOk,
         kExitOk},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own copy, content-1 and content-2, so the first broken pistol cannot
        // affect the second case and the copy does not meet existing files.
        std::filesystem::path content = folder_.Path() / ("content-" + std::to_string(++number));
        std::filesystem::copy(RAILSTRIKE_CONTENT, content,
                              std::filesystem::copy_options::recursive);
        std::ofstream(content / "weapons" / "pistol.json") << c.pistol;
        const std::string problem = (content / "weapons" / "pistol.json").string() + c.problem;

        Finished validate = Run({"validate", content.string()});
        EXPECT_EQ(validate.exit_code, c.validate_exit) << validate.err;
        // Validation prints problems to stdout, while the game prints the same text to stderr, as
        // the check on the level below shows.
        EXPECT_THAT(validate.out, HasSubstr(problem));
        Finished level = Run({"--headless", "--content", content.string(), "--level", "1",
                              "--frames", "30", "--data-dir", DataDir()});
        EXPECT_EQ(level.exit_code, c.level_exit) << level.err;
        EXPECT_THAT(level.err, HasSubstr(problem));
    }
}

// Values past their limits and a link out of the folder are located errors in
// validation, and a level that uses them is refused, never started.
TEST_F(RailstrikeBinaryTest, ValidateAndTheGameRefuseOversizedContentAndLinksOutOfTheFolder) {
    namespace fs = std::filesystem;
    fs::path broken = folder_.Path() / "broken";
    fs::copy(RAILSTRIKE_CONTENT, broken, fs::copy_options::recursive);
    std::ofstream(broken / "effects" / "blood_puff.json")
        << "{\"format\": 1, \"root\": {\"name\": \"Blood Puff\", \"components\": [\n"
           "  {\"type\": \"ParticleEffect\", \"MaxParticles\": 2147483647,\n"
           "   \"Bursts\": [{\"Time\": 0, \"Count\": 2147483647}]}]}}";
    // Joins 1000 filters into one list; the test on `i` leaves out the comma before the first.
    std::string filters;
    for (int i = 0; i < 1000; ++i)
        filters += std::string(i ? ", " : "") + R"({"kind": "lowpass", "cutoff": 100})";
    std::string voices;
    for (int i = 0; i < 64; ++i)
        voices += std::string(i ? ",\n" : "") +
                  R"({"wave": "white", "duration": 0.4, "filters": [)" + filters + "]}";
    std::ofstream(broken / "sounds" / "punch_hit.json")
        << "{\"format\": 1, \"type\": \"AudioClip\", \"voices\": [\n" + voices + "]}";
    // The link has an ordinary content name inside the folder; what makes it an error is where it
    // leads.
    fs::create_symlink("/etc/passwd", broken / "templates" / "passwd.json");

    // The time limit is part of the test: the right messages do not count if the program first
    // works through the huge values. steady_clock is used because it is unaffected by changes to
    // the system time.
    auto started = std::chrono::steady_clock::now();
    Finished run = Run({"validate", broken.string()});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(run.exit_code, kExitFailure);
    const std::string effect = (broken / "effects" / "blood_puff.json").string();
    const std::string sound = (broken / "sounds" / "punch_hit.json").string();
    EXPECT_THAT(run.out, HasSubstr(effect + ":2:46: /root/components/0/MaxParticles: expected a "
                                            "whole number from 0 to 10000, found 2147483647\n"));
    EXPECT_THAT(run.out, HasSubstr(effect + ":3:36: /root/components/0/Bursts/0/Count: expected "
                                            "a whole number from 0 to 10000, found 2147483647\n"));
    EXPECT_THAT(run.out, HasSubstr(sound + ":2:47: /voices/0/filters: a voice has at most 8 "
                                           "filters, found 1000\n"));
    EXPECT_THAT(run.out, HasSubstr((broken / "templates" / "passwd.json").string() +
                                   ": a symbolic link on this path leads outside the content "
                                   "folder (to /etc/passwd); content files stay inside it\n"));

    // The same folder given to the game: level 1 uses the oversized effect and must end with a
    // load error that carries the same position as validation.
    Finished level = Run({"--headless", "--content", broken.string(), "--level", "1", "--autostart",
                          "--frames", "60", "--data-dir", DataDir()});
    EXPECT_EQ(level.exit_code, kExitSceneLoad);
    EXPECT_THAT(level.err, HasSubstr(effect + ":2:46: /root/components/0/MaxParticles"));
}

// A // comment ended by a NUL byte once made the loader loop for ever while it
// allocated: in the project file, and in an enemy template under --level 1.
// Each is now one located error, at once.
TEST_F(RailstrikeBinaryTest, ANulByteAfterACommentIsOneLocatedErrorAtOnce) {
    namespace fs = std::filesystem;
    using namespace std::string_literals;
    const std::string problem =
        "a NUL byte ends this // comment; a content file is text and holds no NUL byte\n";
    struct Case {
        const char* name;
        std::string file;  // in the content folder
        // Takes the file's original text and returns what to write in its place. The first case
        // ignores its input and replaces the whole file.
        std::function<std::string(std::string)> spoil;
        std::vector<std::string> args;
        std::string first_line;  // after the file's path
    };
    // The `s` suffix keeps the length of each literal, so text after the NUL survives; a plain
    // literal converted to std::string would stop there. The project file is 8 bytes with the NUL
    // as the fourth, hence 1:4.
    const Case cases[] = {
        {"an 8-byte project file",
         "project.json",
         [](std::string) { return "[//\0\"/\"]"s; },
         {"--headless", "--frames", "5"},
         ":1:4: " + problem},
        {"an enemy template under --level 1",
         "templates/enemies/enemy.json",
         [](std::string text) {
             // The 13 characters replaced are exactly `"GunSound": [`, which the template must
             // contain in that spelling: otherwise find returns npos and replace throws. The
             // expected 18:25 depends on the template's layout, so adding or removing lines above
             // this key moves it.
             return text.replace(text.find("\"GunSound\": ["), 13, "\"GunSound\": [// c\0"s);
         },
         {"--headless", "--level", "1", "--frames", "5"},
         ":18:25: " + problem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path content = folder_.Path() / "nul";
        // Both cases use the same folder name, so the earlier copy is removed first. On the first
        // pass there is nothing to remove, which remove_all does not treat as an error.
        fs::remove_all(content);
        fs::copy(RAILSTRIKE_CONTENT, content, fs::copy_options::recursive);
        std::string text = c.spoil(ReadFile(content / c.file));
        // Binary mode writes the bytes unchanged, and streaming a std::string writes its full
        // length, including the NUL.
        std::ofstream(content / c.file, std::ios::binary | std::ios::trunc) << text;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--content", content.string(), "--data-dir", DataDir()});
        auto started = std::chrono::steady_clock::now();
        Finished run = testing_support::RunBinaryIn(folder_.Path(), folder_.Path(), args, {}, 20);
        // A loader that stops at the NUL finishes far inside this limit; one that keeps looping
        // does not.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(run.exit_code, kExitSceneLoad);
        // StartsWith, not HasSubstr: the located error has to be the first thing on stderr.
        EXPECT_THAT(run.err, StartsWith((content / c.file).string() + c.first_line));
    }
}

TEST_F(RailstrikeBinaryTest, HelpGoesToStdoutWithExitZero) {
    // No data or content folder is passed: help has to work without either.
    Finished run = Run({"--help"});
    EXPECT_EQ(run.exit_code, kExitOk);
    EXPECT_THAT(run.out, HasSubstr("--headless"));
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace railstrike

namespace railstrike {
namespace {

// Uses a shell command because its redirection puts stdout in a file; stderr is not redirected.
// The scene path is built from the same content folder that --content names, since a scene outside
// that folder is refused.
TEST(RouteSandbox, WithAutostartTheCharacterWalksTheRouteAndWins) {
    testing_support::TempFolder folder;
    const std::string content = RAILSTRIKE_CONTENT;
    std::string command = std::string(RAILSTRIKE_BINARY) + " --headless --content " + content +
                          " --scene " + content + "/scenes/route-sandbox.json --autostart" +
                          " --frames 3000 --data-dir " + folder.Path().string() + " > " +
                          (folder.Path() / "out.txt").string();
    // Zero means that the shell and the program both succeeded; without that, the output file
    // would prove nothing.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream out(folder.Path() / "out.txt");
    std::string line;
    std::getline(out, line);
    // The win does not cut the run short: the line reports the full 3000 frames asked for along
    // with status=win.
    EXPECT_THAT(line, testing::StartsWith("result: status=win frames=3000 "));
}

}  // namespace
}  // namespace railstrike
