// Replay files: what is written reads back the same, and each kind of bad
// line is an error naming the source and the line.

#include "engine/input/replay_file.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "scratch_files.hpp"

namespace engine {
namespace {

using testing::HasSubstr;

// Checks the text form of recorded pointer input in both directions. The tests build events, frame
// steps and pauses in memory, format them, parse the text again and compare with exact equality,
// so a lost digit or a wrong order shows up. Hand-written texts then cover what the parser
// tolerates and what it refuses, and the last tests go through real files and the size limits. A
// parse or read that succeeds replaces the caller's list, while a refused text leaves it as it was
// and fills the error.
TEST(ReplayFileTest, WrittenEventsReadBackTheSame) {
    const std::vector<PointerEvent> events = {
        {1, PointerAction::Down, {0.5f, 1279.5f}, 0},
        {1, PointerAction::Move, {1.0f / 3.0f, 2.0f / 7.0f}, 0},  // no short decimal form
        {20, PointerAction::Up, {-3.25f, 1e-7f}, 0},
        {21, PointerAction::Down, {360, 640}, 17},
    };
    std::vector<PointerEvent> read;
    std::string error;
    ASSERT_TRUE(ParseReplay(FormatReplay(events), "r", read, error)) << error;
    EXPECT_EQ(read, events);

    // The list still holds the four events of the first parse, so this also shows that a
    // successful parse replaces the contents instead of adding to them.
    ASSERT_TRUE(ParseReplay(FormatReplay(std::vector<PointerEvent>{}), "r", read, error)) << error;
    EXPECT_TRUE(read.empty());
    EXPECT_THAT(FormatReplay(events), testing::StartsWith("railstrike-replay 1\n"));
}

// Frame steps are whole nanoseconds written as seconds: they read back exactly,
// each before its frame's events; without steps the file stays version 1.
TEST(ReplayFileTest, FrameStepsReadBackExactlyBeforeTheirFramesEvents) {
    // The lists are events, steps and pauses, in that order. Steps and pauses pair a frame with
    // whole nanoseconds, so 16'666'667 is written as 0.016666667, with nine decimals and no
    // rounding through a float.
    const Replay replay{
        {{2, PointerAction::Down, {10, 20}, 0}, {7, PointerAction::Up, {10, 20}, 0}},
        {{1, 16'666'667}, {2, 1}, {3, 2'000'000'000}, {9, 999'999'999}},
        {}};
    const std::string text = FormatReplay(replay);
    EXPECT_THAT(text, testing::StartsWith("railstrike-replay 2\n"));
    // The separate lists are merged by frame. Frame 2 has both a step and an event, and its step
    // line must come first, because the parser refuses a step that follows an event of its own
    // frame.
    EXPECT_THAT(text, HasSubstr("1 step 0.016666667\n2 step 0.000000001\n2 down 10 20 0\n"
                                "3 step 2.000000000\n7 up 10 20 0\n9 step 0.999999999\n"));
    Replay read;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, "r", read, error)) << error;
    EXPECT_EQ(read, replay);
    // Hand-written steps need not have nine decimals: 1.5 is filled up to 1'500'000'000
    // nanoseconds, and a step of 0 is valid.
    ASSERT_TRUE(ParseReplay("railstrike-replay 2\n4 step 1.5\n5 step 0\n", "r", read, error))
        << error;
    EXPECT_EQ(read.steps, (std::vector<FrameStep>{{4, 1'500'000'000}, {5, 0}}));
}

// Pauses come before their frame's step and events; a file with pauses is
// version 2 even without steps, and one without either stays version 1.
TEST(ReplayFileTest, PausesReadBackBeforeTheirFramesStepAndEvents) {
    // Frame 2 has a pause, a step and an event, frame 7 has no pause, and frames 5 and 9 have
    // nothing but a pause. The writer therefore has to visit frames that appear in just one of the
    // three lists.
    const Replay replay{
        {{2, PointerAction::Down, {10, 20}, 0}, {7, PointerAction::Up, {10, 20}, 0}},
        {{2, 16'666'667}, {7, 20'000'000}},
        {{2, 4'250'000'000}, {5, 1}, {9, 16'666'667}}};
    const std::string text = FormatReplay(replay);
    EXPECT_THAT(text, testing::StartsWith("railstrike-replay 2\n"));
    EXPECT_THAT(text, HasSubstr("2 pause 4.250000000\n2 step 0.016666667\n2 down 10 20 0\n"
                                "5 pause 0.000000001\n7 step 0.020000000\n7 up 10 20 0\n"
                                "9 pause 0.016666667\n"));
    Replay read;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, "r", read, error)) << error;
    EXPECT_EQ(read, replay);
    // With the step list empty, the pause alone must raise the header to version 2, since a
    // version 1 file with a pause line is refused.
    const Replay pauses_only{{{3, PointerAction::Down, {1, 2}, 0}}, {}, {{3, 500'000'000}}};
    EXPECT_THAT(FormatReplay(pauses_only), testing::StartsWith("railstrike-replay 2\n"));
    ASSERT_TRUE(ParseReplay(FormatReplay(pauses_only), "r", read, error)) << error;
    EXPECT_EQ(read, pauses_only);
}

// The largest frame a file can name is written too (fuzzing found events and
// steps of frame 18446744073709551615 left out of the written file), with a
// pause before it.
TEST(ReplayFileTest, TheLargestFrameIsWrittenLikeAnyOther) {
    // No frame number is higher than this, so adding one wraps to 0, and it cannot double as a
    // mark for "no more entries" without losing real ones. All three lists use it, so each has to
    // be written to its end.
    const Replay replay{{{UINT64_MAX, PointerAction::Move, {3.1844674e23f, 650}, 1}},
                        {{UINT64_MAX, 16'666'667}},
                        {{UINT64_MAX, 1}}};
    const std::string text = FormatReplay(replay);
    // The position takes nine significant digits, which is enough for any float to read back as
    // the same value, even though the text differs from the literal above.
    EXPECT_THAT(text, HasSubstr("18446744073709551615 pause 0.000000001\n"
                                "18446744073709551615 step 0.016666667\n"
                                "18446744073709551615 move 3.18446755e+23 650 1\n"));
    Replay read;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, "r", read, error)) << error;
    EXPECT_EQ(read, replay);
    // Without steps or pauses, the event list alone has to carry the largest frame through the
    // writer.
    const Replay events_only{{{UINT64_MAX, PointerAction::Up, {1, 2}, 0}}, {}, {}};
    ASSERT_TRUE(ParseReplay(FormatReplay(events_only), "r", read, error)) << error;
    EXPECT_EQ(read, events_only);
}

TEST(ReplayFileTest, CommentsBlankLinesAndSpacingAreAllowed) {
    std::vector<PointerEvent> read;
    std::string error;
    // One text mixes Windows line ends, a blank line, a comment, leading and trailing spaces and a
    // tab between fields. The last line has no line end and must still count.
    ASSERT_TRUE(ParseReplay("railstrike-replay 1\r\n\n# a tap\n  3\tdown 10 20 0  \r\n4 up 10 20 0",
                            "r", read, error))
        << error;
    EXPECT_EQ(read, (std::vector<PointerEvent>{{3, PointerAction::Down, {10, 20}, 0},
                                               {4, PointerAction::Up, {10, 20}, 0}}));
}

// One refused text and the start of the error it must give.
struct Bad {
    const char* text;
    const char* says;  // the whole "source:line: " prefix and part of the message
};

TEST(ReplayFileTest, BadFilesNameTheLineAndWhatIsWrong) {
    const Bad cases[] = {
        {"", "tap.replay:1: not a replay file"},
        {"{\"events\": []}", "tap.replay:1: not a replay file"},
        {"railstrike-replay 3\n", "tap.replay:1: replay format 3 is not known"},
        {"railstrike-replay 0\n", "tap.replay:1: replay format 0 is not known"},
        {"railstrike-replay one\n", "tap.replay:1: replay format one"},
        {"railstrike-replay 1\n1 down 1 2\n", "tap.replay:2: expected"},
        {"railstrike-replay 1\n1 down 1 2 0 extra\n", "tap.replay:2: expected"},
        {"railstrike-replay 1\n# fine\n0 down 1 2 0\n", "tap.replay:3: the frame"},
        {"railstrike-replay 1\n-1 down 1 2 0\n", "tap.replay:2: the frame"},
        {"railstrike-replay 1\n1.5 down 1 2 0\n", "tap.replay:2: the frame"},
        {"railstrike-replay 1\n5 down 1 2 0\n4 up 1 2 0\n", "tap.replay:3: the frame goes back"},
        {"railstrike-replay 1\n1 press 1 2 0\n", "tap.replay:2: the action"},
        {"railstrike-replay 1\n1 down x 2 0\n", "tap.replay:2: the position"},
        {"railstrike-replay 1\n1 down nan 2 0\n", "tap.replay:2: the position"},
        {"railstrike-replay 1\n1 down 1 inf 0\n", "tap.replay:2: the position"},
        {"railstrike-replay 1\n1 down 1 1e99 0\n", "tap.replay:2: the position"},
        {"railstrike-replay 1\n1 down 1 2 -1\n", "tap.replay:2: the finger"},
        {"railstrike-replay 1\n1 down 1 2 99999999999\n", "tap.replay:2: the finger"},
        {"railstrike-replay 1\n99999999999999999999999 down 1 2 0\n", "tap.replay:2: the frame"},
        {"railstrike-replay 1\n1 step 0.5\n", "tap.replay:2: expected"},  // steps came with 2
        {"railstrike-replay 2\n1 step\n", "tap.replay:2: expected"},
        {"railstrike-replay 2\n1 step 0.1 0\n", "tap.replay:2: expected"},
        {"railstrike-replay 2\n0 step 0.1\n", "tap.replay:2: the frame"},
        {"railstrike-replay 2\n3 step 0.1\n2 step 0.1\n", "tap.replay:3: the frame goes back"},
        {"railstrike-replay 2\n3 step 0.1\n3 step 0.2\n", "tap.replay:3: the frame already"},
        {"railstrike-replay 2\n3 down 1 2 0\n3 step 0.2\n", "tap.replay:3: a frame's step"},
        {"railstrike-replay 2\n1 step -0.1\n", "tap.replay:2: the step"},
        {"railstrike-replay 2\n1 step 0.0000000001\n", "tap.replay:2: the step"},
        {"railstrike-replay 2\n1 step 1e-3\n", "tap.replay:2: the step"},
        {"railstrike-replay 2\n1 step .5\n", "tap.replay:2: the step"},
        {"railstrike-replay 2\n1 step 5.\n", "tap.replay:2: the step"},
        {"railstrike-replay 2\n1 step 99999999999\n", "tap.replay:2: the step"},
        {"railstrike-replay 1\n3 pause 1.0\n", "tap.replay:2: expected"},  // pauses came with 2
        {"railstrike-replay 2\n3 pause\n", "tap.replay:2: expected"},
        {"railstrike-replay 2\n0 pause 1.0\n", "tap.replay:2: the frame"},
        {"railstrike-replay 2\n3 pause -1\n", "tap.replay:2: the pause"},
        {"railstrike-replay 2\n3 pause 1.0\n3 pause 2.0\n",
         "tap.replay:3: the frame already has a pause"},
        {"railstrike-replay 2\n3 step 0.1\n3 pause 2.0\n", "tap.replay:3: a frame's pause"},
        {"railstrike-replay 2\n3 down 1 2 0\n3 pause 2.0\n", "tap.replay:3: a frame's pause"},
        {"railstrike-replay 2\n4 pause 1.0\n3 down 1 2 0\n", "tap.replay:3: the frame goes back"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        // The list starts with one event so that a parser which clears or fills it before finding
        // the error is caught by the size check below.
        std::vector<PointerEvent> read = {{1, PointerAction::Down, {0, 0}, 0}};
        std::string error;
        EXPECT_FALSE(ParseReplay(c.text, "tap.replay", read, error));
        EXPECT_THAT(error, testing::StartsWith(c.says));
        EXPECT_EQ(read.size(), 1u) << "the events are left alone";
    }
}

TEST(ReplayFileTest, FilesThatCannotBeReadOrWrittenAreNamed) {
    std::filesystem::path folder = testing_support::MakeScratchFolder("railstrike-replay-");
    std::vector<PointerEvent> read;
    std::string error;
    EXPECT_FALSE(ReadReplayFile(folder / "missing.replay", read, error));
    EXPECT_THAT(error, HasSubstr("missing.replay: cannot read"));
    // The parent folder does not exist and the writer is not expected to create it, so opening the
    // file fails.
    EXPECT_FALSE(
        WriteReplayFile(folder / "no folder" / "r.replay", std::vector<PointerEvent>{}, error));
    EXPECT_THAT(error, HasSubstr("r.replay: cannot write"));

    const std::vector<PointerEvent> events = {{2, PointerAction::Down, {4, 5}, 1}};
    ASSERT_TRUE(WriteReplayFile(folder / "r.replay", events, error)) << error;
    ASSERT_TRUE(ReadReplayFile(folder / "r.replay", read, error)) << error;
    EXPECT_EQ(read, events);
    // A folder is named as one, not read as a file of no lines.
    EXPECT_FALSE(ReadReplayFile(folder, read, error));
    EXPECT_EQ(error, folder.string() + ": this is a folder, not a replay file");
    std::filesystem::remove_all(folder);
}

TEST(ReplayFileTest, FilesPastTheLimitsAreRefusedWhole) {
    const std::string header = "railstrike-replay 2\n";
    auto lines = [&](std::size_t count) {  // the header, then comments up to `count` lines
        std::string text = header;
        for (std::size_t i = 1; i < count; ++i)
            text += "#\n";
        return text;
    };
    Replay read;
    std::string error;
    // Exactly the limit is accepted. The text ends in a line end, and the nothing after it must
    // not count as one more line.
    EXPECT_TRUE(ParseReplay(lines(kMaxReplayLines), "r", read, error)) << error;
    EXPECT_FALSE(ParseReplay(lines(kMaxReplayLines) + "5 down 1 1 0", "r", read, error));
    EXPECT_EQ(error, "r: a replay file holds at most 1000000 lines; this one has more");
    EXPECT_TRUE(read.events.empty());

    // These are just two lines, so the byte limit alone can refuse them. The header's 20 bytes and
    // the "# " put the text 22 bytes over, and the message gives that full size.
    std::string large = header + "# " + std::string(kMaxReplayBytes, 'x');
    EXPECT_FALSE(ParseReplay(large, "r", read, error));
    EXPECT_EQ(error, "r: the file is " + std::to_string(large.size()) +
                         " bytes; a replay file is at most 33554432 bytes");
    // A file that never ends is read no further than the limit.
    EXPECT_FALSE(ReadReplayFile("/dev/zero", read, error));
    EXPECT_EQ(error, "/dev/zero: the file is larger than a replay file may be (33554432 bytes)");

    // What would not read back is not written.
    std::filesystem::path folder = testing_support::MakeScratchFolder("railstrike-replay-");
    Replay recorded;
    // The events alone fill the line limit, so the header already takes the text past it. Frames
    // start at 1 because the parser refuses frame 0.
    for (uint64_t frame = 1; frame <= kMaxReplayLines; ++frame)
        recorded.events.push_back({frame, PointerAction::Move, {1, 2}, 1});
    EXPECT_FALSE(WriteReplayFile(folder / "long.replay", recorded, error));
    EXPECT_EQ(error, (folder / "long.replay").string() +
                         ": a replay file holds at most 1000000 lines; this one has 1000002: the "
                         "recording is not written, as it would not replay; record a shorter run");
    // The refusal has to come before the file is created, or an empty or partial recording would
    // be left behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "long.replay"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
