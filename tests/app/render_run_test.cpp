// The executable's window, screenshot and replay flags, end to end: headless
// screenshots rendered offscreen, the same pixels from the window, the window
// run under SDL's offscreen driver, replays that reproduce a run, and replay
// or GL failures reported with their exit codes.

#include <gmock/gmock.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/exit_codes.hpp"
#include "binary_run.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testing_support::Finished;
using testing_support::ReadFile;

const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen",
                                             "ASAN_OPTIONS=detect_leaks=0"};

class RenderRunTest : public testing::Test {
  protected:
    Finished Run(std::vector<std::string> args, const std::vector<std::string>& environment = {}) {
        args.insert(args.end(), {"--data-dir", (folder_.Path() / "data").string()});
        return testing_support::RunBinary(folder_.Path(), args, environment);
    }
    std::vector<std::string> Sandbox() const {
        return {"--content", content_, "--scene", content_ + "/scenes/render-sandbox.json"};
    }
    std::vector<std::string> With(std::vector<std::string> args,
                                  const std::vector<std::string>& more) const {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    std::filesystem::path File(const std::string& name) const { return folder_.Path() / name; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
    }

    testing_support::TempFolder folder_;
    const std::string content_ = RAILSTRIKE_CONTENT;
};

TEST_F(RenderRunTest, AHeadlessScreenshotIsRenderedOffscreenAndEndsTheRun) {
    std::string shot = File("shot.png").string();
    // No video driver chosen: without a display the run picks the offscreen one itself.
    Finished run = Run(With(Sandbox(), {"--headless", "--screenshot", shot, "--at-frame", "12"}),
                       {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(run.exit_code, kExitOk) << run.err;
    EXPECT_THAT(run.out, StartsWith("screenshot: " + shot + "\nresult: status=none frames=12 "));
    EXPECT_THAT(ReadFile(shot), StartsWith("\x89PNG\r\n"));
}

// The sandbox's panel sits in the lower third, laid out on the 1080x1920
// reference canvas scaled by 2/3 onto the 720x1280 screen: its title, a bar
// filled to one half and a button with its label must show in the picture.
TEST_F(RenderRunTest, ScreenshotsShowTheInterfaceOverTheWorld) {
    std::string shot = File("interface.png").string();
    Finished run =
        Run(With(Sandbox(), {"--headless", "--screenshot", shot, "--at-frame", "12"}), kOffscreen);
    ASSERT_EQ(run.exit_code, kExitOk) << run.err;
    int width = 0, height = 0, channels = 0;
    uint8_t* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, 720);
    ASSERT_EQ(height, 1280);
    struct Rgb {
        int r, g, b;
    };
    // Rows counted from the top of the picture.
    auto at = [&](int x, int row) {
        const uint8_t* p = pixels + (static_cast<std::ptrdiff_t>(row) * width + x) * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    auto count = [&](int x0, int x1, int row0, int row1, auto predicate) {
        int n = 0;
        for (int row = row0; row < row1; ++row)
            for (int x = x0; x < x1; ++x)
                n += predicate(at(x, row)) ? 1 : 0;
        return n;
    };
    auto near = [](Rgb c, Rgb want) {
        return std::abs(c.r - want.r) < 24 && std::abs(c.g - want.g) < 24 &&
               std::abs(c.b - want.b) < 24;
    };
    // The bar (x 120..600, rows 1060..1089): orange on its left half only.
    EXPECT_TRUE(near(at(200, 1075), {0xff, 0x9f, 0x1c}));
    EXPECT_TRUE(near(at(500, 1075), {0xdf, 0xe4, 0xee}));
    // The title's dark letters on the light panel (rows 984..1037).
    int title = count(100, 620, 984, 1037, [](Rgb c) { return c.r < 110 && c.b < 140; });
    EXPECT_GT(title, 400);
    EXPECT_LT(title, 8000);  // letters, not a filled box
    // The button (x 207..513, rows 1120..1207): blue, with the white label inside.
    int blue = count(230, 490, 1125, 1200, [&](Rgb c) { return near(c, {0x3d, 0x8b, 0xff}); });
    int white =
        count(230, 490, 1125, 1200, [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; });
    EXPECT_GT(blue, 8000);
    EXPECT_GT(white, 300);
    stbi_image_free(pixels);
}

TEST_F(RenderRunTest, TheWindowAndOffscreenGiveTheSamePixels) {
    std::string windowed = File("windowed.png").string();
    std::string offscreen = File("offscreen.png").string();
    Finished a = Run(With(Sandbox(), {"--screenshot", windowed, "--at-frame", "20"}), kOffscreen);
    Finished b = Run(With(Sandbox(), {"--headless", "--screenshot", offscreen, "--at-frame", "20"}),
                     kOffscreen);
    ASSERT_EQ(a.exit_code, kExitOk) << a.err;
    ASSERT_EQ(b.exit_code, kExitOk) << b.err;
    EXPECT_THAT(a.err, testing::Not(HasSubstr("running headless"))) << "the window opened";
    std::string pixels = ReadFile(windowed);
    EXPECT_GT(pixels.size(), 10'000u);
    EXPECT_TRUE(pixels == ReadFile(offscreen));
}

TEST_F(RenderRunTest, AWindowedRunStopsAfterTheFramesAskedFor) {
    Finished run = Run({"--demo", "--frames", "5"}, kOffscreen);
    ASSERT_EQ(run.exit_code, kExitOk) << run.err;
    EXPECT_THAT(run.out, StartsWith("result: status=none frames=5 "));
    EXPECT_EQ(run.err, "");
}

TEST_F(RenderRunTest, WithoutAnyGlAScreenshotFailsAndAWindowFallsBackToHeadless) {
    const std::vector<std::string> no_gl = {"SDL_VIDEODRIVER=dummy"};
    Finished shot = Run({"--demo", "--headless", "--screenshot", File("s.png").string()}, no_gl);
    EXPECT_EQ(shot.exit_code, kExitFailure);
    EXPECT_THAT(shot.err, HasSubstr("cannot render offscreen"));
    EXPECT_EQ(shot.out, "");

    Finished window = Run({"--demo", "--frames", "3"}, no_gl);
    EXPECT_EQ(window.exit_code, kExitOk);
    EXPECT_THAT(window.err, HasSubstr("running headless"));
    EXPECT_EQ(std::count(window.err.begin(), window.err.end(), '\n'), 1) << window.err;
    EXPECT_THAT(window.out, StartsWith("result: status=none frames=3 "));
}

// Level QA's use of replays: the bot's taps on level 1, recorded, win the level
// again when they are fed back without the bot.
TEST_F(RenderRunTest, RecordedTapsWinALevelAgainWithoutTheBot) {
    const std::vector<std::string> level = {"--content",   content_, "--level", "1",
                                            "--autostart", "--seed", "5",       "--headless"};
    Finished played = Run(With(
        level, {"--autoplay", "--frames", "12000", "--record", File("level-1.replay").string()}));
    ASSERT_EQ(played.exit_code, kExitOk) << played.err;
    ASSERT_THAT(played.out, StartsWith("result: status=win frames="));
    std::string frames = played.out.substr(played.out.find("frames=") + 7);
    frames = frames.substr(0, frames.find(' '));

    Finished replayed =
        Run(With(level, {"--replay", File("level-1.replay").string(), "--frames", frames}));
    ASSERT_EQ(replayed.exit_code, kExitOk) << replayed.err;
    EXPECT_THAT(replayed.out, StartsWith("result: status=win frames=" + frames + " "));
}

TEST_F(RenderRunTest, AReplayedRunMatchesTheRecordedOne) {
    // Taps and a drag, a second finger that the pointer ignores, and an event
    // past the end of the run.
    Write("script.replay",
          "railstrike-replay 1\n"
          "10 down 360 640 1\n"
          "12 down 100 100 2\n"
          "14 move 380 650 1\n"
          "15 up 100 100 2\n"
          "20 up 380 650 1\n"
          "90 down 200 300 0\n"
          "91 up 200 300 0\n"
          "5000 down 1 1 0\n");
    const std::vector<std::string> run = {
        "--content",   content_, "--scene", content_ + "/scenes/route-sandbox.json",
        "--autostart", "--seed", "7",       "--frames",
        "400"};
    Finished first = Run(With(run, {"--headless", "--replay", File("script.replay").string(),
                                    "--record", File("first.replay").string()}));
    ASSERT_EQ(first.exit_code, kExitOk) << first.err;
    Finished second = Run(With(run, {"--headless", "--replay", File("first.replay").string(),
                                     "--record", File("second.replay").string()}));
    ASSERT_EQ(second.exit_code, kExitOk) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(ReadFile(File("second.replay")), ReadFile(File("first.replay")));
    EXPECT_EQ(ReadFile(File("first.replay")),
              "railstrike-replay 1\n# frame action x y finger\n"
              "10 down 360 640 1\n14 move 380 650 1\n20 up 380 650 1\n"
              "90 down 200 300 0\n91 up 200 300 0\n");

    Finished windowed = Run(With(run, {"--replay", File("first.replay").string()}), kOffscreen);
    ASSERT_EQ(windowed.exit_code, kExitOk) << windowed.err;
    EXPECT_EQ(windowed.out, first.out) << "the window replays on the same clock";
}

// The window plays on the wall clock: its recording holds each frame's real
// step (the offscreen renderer is slow, so they are not the 1/60 s of the
// deterministic clock), and that recording replays the run exactly, headless
// as in the window.
TEST_F(RenderRunTest, AWindowedRunIsOnTheWallClockAndItsRecordingReplaysIt) {
    const std::vector<std::string> run = {
        "--content",   content_, "--scene", content_ + "/scenes/route-sandbox.json",
        "--autostart", "--seed", "3",       "--frames",
        "40"};
    Finished windowed = Run(With(run, {"--record", File("windowed.replay").string()}), kOffscreen);
    ASSERT_EQ(windowed.exit_code, kExitOk) << windowed.err;
    const std::string recorded = ReadFile(File("windowed.replay"));
    ASSERT_THAT(recorded, StartsWith("railstrike-replay 2\n"));
    std::istringstream lines(recorded);
    std::string line;
    int steps = 0, at_a_sixtieth = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string frame, kind, seconds;
        if (!(words >> frame >> kind >> seconds) || kind != "step") continue;
        ++steps;
        EXPECT_EQ(std::stoi(frame), steps) << line;
        EXPECT_GT(std::stod(seconds), 0.0) << line;
        if (seconds == "0.016666667") ++at_a_sixtieth;
    }
    EXPECT_EQ(steps, 40);
    EXPECT_LT(at_a_sixtieth, steps);

    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        std::vector<std::string> args = With(run, {"--replay", File("windowed.replay").string(),
                                                   "--record", File("again.replay").string()});
        if (headless) args.push_back("--headless");
        Finished replayed = Run(args, headless ? std::vector<std::string>{} : kOffscreen);
        ASSERT_EQ(replayed.exit_code, kExitOk) << replayed.err;
        EXPECT_EQ(replayed.out, windowed.out);
        EXPECT_EQ(ReadFile(File("again.replay")), recorded);
    }
}

TEST_F(RenderRunTest, BadReplayFilesStopTheRunNamingTheFileAndLine) {
    Write("bad-header.replay", "events\n");
    Write("bad-line.replay", "railstrike-replay 1\n3 down 1 2 0\n4 jump 1 2 0\n");
    const struct {
        std::string file;
        std::string says;
    } cases[] = {
        {File("missing.replay").string(), File("missing.replay").string() + ": cannot read"},
        {File("bad-header.replay").string(),
         File("bad-header.replay").string() + ":1: not a replay file"},
        {File("bad-line.replay").string(),
         File("bad-line.replay").string() + ":3: the action must be down, move or up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        for (bool headless : {true, false}) {
            std::vector<std::string> args = {"--demo", "--replay", c.file};
            if (headless) args.push_back("--headless");
            Finished run = Run(args, kOffscreen);
            EXPECT_EQ(run.exit_code, kExitSceneLoad);
            EXPECT_THAT(run.err, StartsWith("railstrike: " + c.says));
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST_F(RenderRunTest, AnUnwritableRecordingFailsTheRunAfterItsResult) {
    Finished run = Run({"--demo", "--headless", "--frames", "2", "--record",
                        File("no such folder/r.replay").string()});
    EXPECT_EQ(run.exit_code, kExitFailure);
    EXPECT_THAT(run.err, HasSubstr("r.replay: cannot write the replay file"));
    EXPECT_THAT(run.out, StartsWith("result: status=none frames=2 "));
}

}  // namespace
}  // namespace railstrike
