// The primary pointer from a scripted list of events at frame numbers.

#include "engine/input/pointer.hpp"

#include <gmock/gmock.h>

#include "headless_world.hpp"

namespace engine {
namespace {

using testing_support::HeadlessWorld;

// What components see during each frame.
struct Seen {
    bool down;
    bool held;
    bool up;
    Vec2 position;
    friend bool operator==(const Seen&, const Seen&) = default;
};

class Watcher : public Component {
  public:
    std::vector<Seen> frames;

  protected:
    void OnFrame() override {
        const PointerInput& pointer = PointerInput::Current();
        frames.push_back({pointer.Down(), pointer.Held(), pointer.Up(), pointer.Position()});
    }
};

class PointerTest : public HeadlessWorld {
  protected:
    PointerTest() { watcher_ = Make("Watcher")->AddComponent<Watcher>(); }
    PointerInput& Pointer() { return PointerInput::Of(World()); }
    Watcher* watcher_;
};

TEST_F(PointerTest, DownHeldAndUpFollowTheScriptFrameByFrame) {
    Pointer().Queue({2, PointerAction::Down, {100, 200}});
    Pointer().Queue({3, PointerAction::Move, {110, 210}});
    Pointer().Queue({5, PointerAction::Up, {120, 220}});
    Pointer().Queue({7, PointerAction::Down, {5, 5}});  // press and release in one frame
    Pointer().Queue({7, PointerAction::Up, {6, 6}});
    Step(8);
    const Seen expected[] = {
        {false, false, false, {0, 0}},    {true, true, false, {100, 200}},
        {false, true, false, {110, 210}}, {false, true, false, {110, 210}},
        {false, false, true, {120, 220}}, {false, false, false, {120, 220}},
        {true, false, true, {6, 6}},      {false, false, false, {6, 6}},
    };
    ASSERT_EQ(watcher_->frames.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(watcher_->frames[i], expected[i]) << "frame " << i + 1;
}

TEST_F(PointerTest, ASecondFingerIsIgnoredWhileTheFirstIsDown) {
    Pointer().Queue({1, PointerAction::Down, {10, 10}, 1});
    Pointer().Queue({2, PointerAction::Down, {50, 50}, 2});
    Pointer().Queue({2, PointerAction::Move, {60, 60}, 2});
    Pointer().Queue({3, PointerAction::Up, {70, 70}, 2});
    Pointer().Queue({4, PointerAction::Up, {15, 15}, 1});
    Pointer().Queue({5, PointerAction::Down, {80, 80}, 2});  // now the second finger leads
    Step(5);
    std::vector<Seen>& seen = watcher_->frames;
    EXPECT_EQ(seen[1], (Seen{false, true, false, {10, 10}}));
    EXPECT_EQ(seen[2], (Seen{false, true, false, {10, 10}}));
    EXPECT_EQ(seen[3], (Seen{false, false, true, {15, 15}}));
    EXPECT_EQ(seen[4], (Seen{true, true, false, {80, 80}}));
    EXPECT_EQ(Pointer().Applied().size(), 3u);
}

// A press queued for the play just before a pause reaches the play when it
// resumes, not the paused world's overlay; the overlay meanwhile has a pointer
// of its own, free although the play's finger is down, and the play finds its
// finger where it left it.
TEST_F(PointerTest, APauseKeepsThePlaysPressesForItsReturn) {
    Pointer().Queue({1, PointerAction::Down, {10, 10}});
    Step(1);
    Pointer().QueueNow(PointerAction::Move, {20, 20});
    World().SetPaused(true);
    Step(1);
    EXPECT_FALSE(Pointer().Held());  // the overlay's pointer is free
    Pointer().QueueNow(PointerAction::Down, {300, 300});
    Step(1);
    EXPECT_TRUE(Pointer().Down());
    Pointer().QueueNow(PointerAction::Up, {300, 300});
    Step(1);
    EXPECT_TRUE(Pointer().Up());
    EXPECT_EQ(watcher_->frames.size(), 1u);  // no frame of play ran
    World().SetPaused(false);
    Step(1);
    ASSERT_EQ(watcher_->frames.size(), 2u);
    EXPECT_EQ(watcher_->frames[1], (Seen{false, true, false, {20, 20}}));
}

TEST_F(PointerTest, LiveEventsCountForTheComingFrameAndLateOnesAtOnce) {
    Step(3);
    Pointer().QueueNow(PointerAction::Down, {1, 2});
    Pointer().QueueNow(PointerAction::Move, {3, 4});
    Step();
    EXPECT_EQ(watcher_->frames.back(), (Seen{true, true, false, {3, 4}}));
    EXPECT_EQ(Pointer().Applied().front().frame, 4u);
    Pointer().Queue({2, PointerAction::Up, {5, 6}});  // its frame has passed
    Step();
    EXPECT_EQ(watcher_->frames.back(), (Seen{false, false, true, {5, 6}}));
    EXPECT_EQ(Pointer().Applied().back().frame, 5u);
}

}  // namespace
}  // namespace engine
