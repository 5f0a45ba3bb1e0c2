// The command line: defaults, accepted forms, rejected ones (exit code 2, the
// error and a pointer at --help) and --help.

#include "app/options.hpp"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/exit_codes.hpp"

namespace railstrike {

// Feeds argument lists to ParseOptions in-process and checks the variant it returns: an Options to
// run with, or a ParseExit holding an exit code and a message. Parse builds the argv, With builds
// an expected Options from the defaults, and Joined labels a failing row. Accepted rows compare
// the whole Options by equality, so a flag that disturbs an unrelated field fails too. PrintTo
// gives GoogleTest a readable form of that comparison; it is found by argument-dependent lookup,
// so it has to stay in the namespace of Options and outside the unnamed one.
void PrintTo(const Options& o, std::ostream* out) {
    *out << "{headless=" << o.headless << " frames=" << o.frames << " seed=" << o.seed
         << " data_dir=" << o.data_dir << " content=" << o.content
         << " scene=" << (o.scene_file ? o.scene_file->string() : "-")
         << " level=" << (o.level ? std::to_string(*o.level) : "-")
         << " report=" << (o.report ? o.report->string() : "-")
         << " weapon=" << o.weapon.value_or("-") << " fire_at="
         << (o.fire_at ? std::to_string(o.fire_at->first) + "," + std::to_string(o.fire_at->second)
                       : "-")
         << " fire_every=" << o.fire_every << " record=" << (o.record ? o.record->string() : "-")
         << " replay=" << (o.replay ? o.replay->string() : "-")
         << " screenshot=" << (o.screenshot ? o.screenshot->string() : "-")
         << " at_frame=" << o.at_frame << "}";
}

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// The pointers in argv refer to the strings of `args`, which the caller keeps alive for the length
// of the call. The program name fills slot 0, as in main, so `{"--frames", "5"}` arrives with an
// argc of 3.
std::variant<Options, ParseExit> Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"railstrike"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// Quotes around each argument keep an empty one visible in the trace: `--report` with an empty
// value reads as '--report' ''.
std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const std::string& arg : args)
        joined += " '" + arg + "'";
    return joined;
}

TEST(OptionsTest, NoArgumentsGiveTheDefaults) {
    // An empty list still passes the program name, so argc is 1 here, not 0.
    auto parsed = Parse({});
    // ASSERT rather than EXPECT, because std::get on the wrong alternative throws and would hide
    // the real failure.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    const Options& options = std::get<Options>(parsed);
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.frames, 600);
    EXPECT_EQ(options.seed, 1u);
    EXPECT_TRUE(options.data_dir.empty());
    EXPECT_EQ(options.content, std::filesystem::path("content"));
    EXPECT_FALSE(options.scene_file.has_value());
    EXPECT_FALSE(options.level.has_value());
    EXPECT_FALSE(options.report.has_value());
}

// One row: the arguments without the program name, and the complete Options they must produce.
struct Accepted {
    std::vector<std::string> args;
    Options expected;
};

// Starts from a default Options, so a row states just what its flags change and the rest is
// checked against the defaults. The parameter is a plain function pointer: a lambda without
// captures converts to it, one with captures does not compile.
Options With(void (*change)(Options&)) {
    Options options;
    change(options);
    return options;
}

TEST(OptionsTest, AcceptedCommandLines) {
    const Accepted cases[] = {
        {{"--headless"}, With([](Options& o) { o.headless = true; })},
        {{"--headless", "--frames", "120", "--seed", "42", "--data-dir", "/tmp/d", "--content",
          "assets", "--report", "out/r.json"},
         With([](Options& o) {
             o.headless = true;
             o.frames = 120;
             // Records that --frames was on the command line. The count alone cannot tell: an
             // explicit `--frames 600` equals the default. Rows without --frames expect this flag
             // at its default.
             o.frames_given = true;
             o.seed = 42;
             o.data_dir = "/tmp/d";
             o.content = "assets";
             o.report = "out/r.json";
         })},
        {{"--frames=0"}, With([](Options& o) {
             // Zero is the lowest accepted count; -1 is in the rejected table.
             o.frames = 0;
             o.frames_given = true;
         })},
        // Decimal even with a leading zero (not octal).
        {{"--frames", "010"}, With([](Options& o) {
             o.frames = 10;
             o.frames_given = true;
         })},
        {{"--frames", "2147483647"}, With([](Options& o) {
             // The largest value of a 32-bit int. The rejected table holds its neighbour,
             // 2147483648, so the two rows pin the limit from both sides.
             o.frames = 2147483647;
             o.frames_given = true;
         })},
        {{"--seed", "0"}, With([](Options& o) { o.seed = 0; })},
        {{"--seed", "18446744073709551615"},
         With([](Options& o) { o.seed = 18446744073709551615u; })},
        {{"--scene", "levels/one.json"},
         With([](Options& o) { o.scene_file = "levels/one.json"; })},
        {{"--level", "0"}, With([](Options& o) { o.level = 0; })},
        {{"--level=3", "--headless"}, With([](Options& o) {
             // The `--flag=value` form must give the same result as two separate arguments.
             o.level = 3;
             o.headless = true;
         })},
        {{"--demo"}, With([](Options& o) { o.demo = true; })},
        {{"--services-address", "http://127.0.0.1:8765"},
         With([](Options& o) { o.services_address = "http://127.0.0.1:8765"; })},
        {{"--level", "2", "--autostart", "--autoplay"}, With([](Options& o) {
             o.level = 2;
             o.autostart = true;
             o.autoplay = true;
         })},
        {{"--weapon", "bow"}, With([](Options& o) { o.weapon = "bow"; })},
        {{"--weapon", "rifle", "--fire-at", "540,960", "--fire-every", "12"}, With([](Options& o) {
             o.weapon = "rifle";
             o.fire_at = std::make_pair(540.0f, 960.0f);
             // The interval is set here; the next row gives --fire-at alone and so expects the
             // default interval.
             o.fire_every = 12;
         })},
        {{"--weapon=pistol", "--fire-at=0,12.5"}, With([](Options& o) {
             o.weapon = "pistol";
             // Zero is a valid coordinate and fractions are allowed. Both numbers are exact in a
             // float, so comparing by equality holds.
             o.fire_at = std::make_pair(0.0f, 12.5f);
         })},
        {{"--record", "run.replay"}, With([](Options& o) { o.record = "run.replay"; })},
        {{"--replay", "run.replay", "--headless"}, With([](Options& o) {
             o.replay = "run.replay";
             o.headless = true;
         })},
        {{"--replay", "a", "--record", "b"}, With([](Options& o) {
             // Replaying and recording may be combined, unlike the pairs that the rejected table
             // lists as excluding each other.
             o.replay = "a";
             o.record = "b";
         })},
        {{"--screenshot", "shot.png"}, With([](Options& o) { o.screenshot = "shot.png"; })},
        {{"--screenshot", "shot.png", "--at-frame", "30"}, With([](Options& o) {
             o.screenshot = "shot.png";
             o.at_frame = 30;
         })},
        {{"--screen", "1280x720"}, With([](Options& o) { o.screen = std::make_pair(1280, 720); })},
        {{"--screen", "64x8192"}, With([](Options& o) { o.screen = std::make_pair(64, 8192); })},
        {{"validate"}, With([](Options& o) { o.command = Command::Validate; })},
        {{"validate", "my content"}, With([](Options& o) {
             o.command = Command::Validate;
             // The folder is an optional positional argument; the row before leaves it out. Its
             // space needs no quoting, since no shell splits these arguments.
             o.validate_folder = "my content";
         })},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        auto parsed = Parse(c.args);
        // The streamed message is evaluated only when the assertion fails, which is when the
        // variant holds a ParseExit, so this std::get cannot throw.
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<ParseExit>(parsed).message;
        EXPECT_EQ(std::get<Options>(parsed), c.expected);
    }
}

struct Rejected {
    std::vector<std::string> args;
    std::string says;  // part of the error line naming what was wrong
};

TEST(OptionsTest, RejectedCommandLinesExitWithTwoAndPointAtHelp) {
    // Several rows sit one step past a limit that the accepted table reaches: 18446744073709551616
    // is one more than the largest 64-bit seed, and a screen side of 63 is one below the accepted
    // 64. --scene with --level appears in both orders, since the check must not depend on which
    // comes first. When a limit moves, change both tables.
    const Rejected cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "-x"}, "-x"},
        {{"stray"}, "stray"},
        {{"--window"}, "--window"},  // not in this build yet
        {{"--scene", "a.json", "--level", "1"}, "excludes"},
        {{"--level", "1", "--scene", "a.json"}, "excludes"},
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "2147483648"}, "--frames"},
        {{"--frames", "0x10"}, "--frames"},
        {{"--frames", "1.5"}, "--frames"},
        {{"--frames", "5", "--frames", "7"}, "--frames"},  // which one was meant?
        {{"--seed", "-1"}, "--seed"},                      // would wrap around to a huge seed
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--level", "-2"}, "--level"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--report", ""}, "--report"},
        {{"--demo", "--scene", "a.json"}, "excludes"},
        {{"validate", "a", "b"}, "b"},
        {{"--weapon", ""}, "--weapon"},
        // Two drivers of one weapon controller would each fire on a press.
        {{"--autoplay", "--weapon", "bow"}, "excludes"},
        {{"--fire-at", "1,2"}, "--weapon"},  // firing needs a weapon to fire
        {{"--fire-every", "5"}, "--weapon"},
        {{"--weapon", "bow", "--fire-at", "540"}, "--fire-at"},
        {{"--weapon", "bow", "--fire-at", "540,"}, "--fire-at"},
        {{"--weapon", "bow", "--fire-at", "-1,5"}, "--fire-at"},
        {{"--services-address", "127.0.0.1:8765"}, "http://host[:port]"},
        {{"--services-address", "http://127.0.0.1:8765/config"}, "no path"},
        {{"--weapon", "bow", "--fire-at", "1,2,3"}, "--fire-at"},
        {{"--weapon", "bow", "--fire-at", "nan,5"}, "--fire-at"},
        {{"--weapon", "bow", "--fire-at", "inf,5"}, "--fire-at"},
        {{"--weapon", "bow", "--fire-every", "1"}, "--fire-every"},  // press and release need two
        {{"--replay", ""}, "--replay"},
        {{"--at-frame", "5"}, "--screenshot"},  // a frame of no screenshot
        {{"--screenshot", "s.png", "--at-frame", "0"}, "--at-frame"},
        {{"--screenshot", ""}, "--screenshot"},
        {{"--screen", "1280"}, "--screen"},
        {{"--screen", "63x800"}, "--screen"},
        {{"--screen", "600x9000"}, "--screen"},
        {{"--screen", "600x-800"}, "--screen"},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        auto parsed = Parse(c.args);
        ASSERT_TRUE(std::holds_alternative<ParseExit>(parsed));
        const ParseExit& stop = std::get<ParseExit>(parsed);
        EXPECT_EQ(stop.code, kExitUsage);
        // Without a newline, find returns npos and this takes the whole message; the exact
        // comparison at the end of the loop then fails.
        std::string first_line = stop.message.substr(0, stop.message.find('\n'));
        EXPECT_THAT(first_line, StartsWith("railstrike: "));
        // Searches the error line alone, so text in the pointer below it cannot satisfy the check.
        EXPECT_THAT(first_line, HasSubstr(c.says));
        // The error and one pointer, not the whole help after it.
        EXPECT_EQ(stop.message, first_line + "\nRun `railstrike --help` to list every option.\n");
    }
}

TEST(OptionsTest, HelpExitsWithZeroAndListsEveryOption) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        auto parsed = Parse({flag});
        // Help comes back as a ParseExit, like a rejection; the exit code tells the two apart.
        ASSERT_TRUE(std::holds_alternative<ParseExit>(parsed));
        const ParseExit& stop = std::get<ParseExit>(parsed);
        EXPECT_EQ(stop.code, kExitOk);
        EXPECT_THAT(stop.message, HasSubstr("Usage: railstrike"));
        // A fixed list, not derived from the parser: a new option is checked here once its name is
        // added.
        for (const char* option :
             {"--headless", "--frames", "--seed", "--data-dir", "--content", "--scene", "--level",
              "--report", "--record", "--replay", "--screenshot", "--at-frame", "--screen"})
            EXPECT_THAT(stop.message, HasSubstr(option));
    }
}

}  // namespace
}  // namespace railstrike
