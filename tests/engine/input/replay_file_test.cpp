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

    ASSERT_TRUE(ParseReplay(FormatReplay({}), "r", read, error)) << error;
    EXPECT_TRUE(read.empty());
    EXPECT_THAT(FormatReplay(events), testing::StartsWith("railstrike-replay 1\n"));
}

TEST(ReplayFileTest, CommentsBlankLinesAndSpacingAreAllowed) {
    std::vector<PointerEvent> read;
    std::string error;
    ASSERT_TRUE(ParseReplay("railstrike-replay 1\r\n\n# a tap\n  3\tdown 10 20 0  \r\n4 up 10 20 0",
                            "r", read, error))
        << error;
    EXPECT_EQ(read, (std::vector<PointerEvent>{{3, PointerAction::Down, {10, 20}, 0},
                                               {4, PointerAction::Up, {10, 20}, 0}}));
}

struct Bad {
    const char* text;
    const char* says;  // the whole "source:line: " prefix and part of the message
};

TEST(ReplayFileTest, BadFilesNameTheLineAndWhatIsWrong) {
    const Bad cases[] = {
        {"", "tap.replay:1: not a replay file"},
        {"{\"events\": []}", "tap.replay:1: not a replay file"},
        {"railstrike-replay 2\n", "tap.replay:1: replay format 2 is not known"},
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
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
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
    EXPECT_FALSE(WriteReplayFile(folder / "no folder" / "r.replay", {}, error));
    EXPECT_THAT(error, HasSubstr("r.replay: cannot write"));

    const std::vector<PointerEvent> events = {{2, PointerAction::Down, {4, 5}, 1}};
    ASSERT_TRUE(WriteReplayFile(folder / "r.replay", events, error)) << error;
    ASSERT_TRUE(ReadReplayFile(folder / "r.replay", read, error)) << error;
    EXPECT_EQ(read, events);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
