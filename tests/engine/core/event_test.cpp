#include "engine/core/event.hpp"

#include <gmock/gmock.h>

#include "headless_world.hpp"

namespace engine {
namespace {

using testing::ElementsAre;
using testing_support::HeadlessWorld;
using testing_support::Journal;
using testing_support::Note;

// Statics like the game's own: they outlive every test and are reset by the fixture.
Event<int> on_number;
Event<> on_signal;

class Listener : public Component {
  public:
    std::string label;
    void Heard(int value) { Note(label + ":" + std::to_string(value)); }
    void Signalled() { Note(label + ":signal"); }
};

class EventTest : public HeadlessWorld {
  protected:
    Listener* Listen(std::string label) {
        auto* listener = Make(label)->AddComponent<Listener>();
        listener->label = std::move(label);
        on_number.Add(listener, &Listener::Heard);
        return listener;
    }
};

TEST_F(EventTest, HandlersRunInTheOrderAdded) {
    Listen("a");
    on_number.Add([](int v) { Note("lambda:" + std::to_string(v)); });
    Listen("b");
    on_number.Raise(7);
    EXPECT_THAT(Journal(), ElementsAre("a:7", "lambda:7", "b:7"));
}

TEST_F(EventTest, RaisingWithNoHandlersDoesNothing) {
    on_signal.Raise();
    on_number.Raise(1);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(on_number.HandlerCount(), 0u);
}

TEST_F(EventTest, RemovingDuringARaiseSkipsHandlersNotYetCalled) {
    Listener* a = Listen("a");
    Listener* b = nullptr;
    on_number.Add([&](int) { on_number.Remove(b, &Listener::Heard); });  // b has not run yet
    b = Listen("b");
    on_number.Add([&](int) { on_number.Remove(a, &Listener::Heard); });  // a already ran
    Listen("c");
    on_number.Raise(1);
    EXPECT_THAT(Journal(), ElementsAre("a:1", "c:1"));
    Journal().clear();
    on_number.Raise(2);
    EXPECT_THAT(Journal(), ElementsAre("c:2"));
}

TEST_F(EventTest, RemoveByHandleDuringARaise) {
    HandlerId second = 0;
    on_number.Add([&](int) { on_number.Remove(second); });
    second = on_number.Add([](int) { Note("second"); });
    on_number.Raise(1);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(on_number.HandlerCount(), 1u);
}

TEST_F(EventTest, AHandlerRemovedBeforeItsTurnIsNotCalled) {
    Listener* late = nullptr;
    on_number.Add([&](int) { on_number.Remove(late, &Listener::Heard); });
    late = Listen("late");
    on_number.Raise(3);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(EventTest, HandlersAddedDuringARaiseWaitForTheNextOne) {
    on_number.Add([&](int v) {
        if (v == 1) on_number.Add([](int w) { Note("added:" + std::to_string(w)); });
    });
    on_number.Raise(1);
    EXPECT_TRUE(Journal().empty());
    on_number.Raise(2);
    EXPECT_THAT(Journal(), ElementsAre("added:2"));
}

// The handlers being raised stay where they are while a raise (or a raise
// inside it) adds many more: each runs once, with its own captures intact.
TEST_F(EventTest, ManyHandlersAddedDuringNestedRaisesJoinInOrderAfterwards) {
    std::string tail(64, 'x');  // big enough that the handler's function holds it on the heap
    on_number.Add([&, tail](int v) {
        if (v != 1) return;
        for (int i = 0; i < 50; ++i)
            on_number.Add(
                [i](int w) { Note("added" + std::to_string(i) + ":" + std::to_string(w)); });
        on_number.Raise(2);  // nested: the added ones wait for the outermost raise to end
        Note("first:" + std::to_string(tail.size()));
    });
    on_number.Add([](int v) { Note("second:" + std::to_string(v)); });
    on_number.Raise(1);
    EXPECT_THAT(Journal(), ElementsAre("second:2", "first:64", "second:1"));
    EXPECT_EQ(on_number.HandlerCount(), 52u);
    Journal().clear();
    on_number.Raise(3);  // the first handler notes nothing but for 1
    ASSERT_EQ(Journal().size(), 51u);
    EXPECT_EQ(Journal()[0], "second:3");
    EXPECT_EQ(Journal()[1], "added0:3");
    EXPECT_EQ(Journal().back(), "added49:3");
}

// A handler added during a raise can be removed before it ever runs.
TEST_F(EventTest, AHandlerAddedAndRemovedDuringOneRaiseNeverRuns) {
    on_number.Add([&](int v) {
        if (v != 1) return;
        HandlerId added = on_number.Add([](int) { Note("added"); });
        on_number.Remove(added);
    });
    on_number.Raise(1);
    on_number.Raise(2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(on_number.HandlerCount(), 1u);
}

TEST_F(EventTest, HandlersOfDestroyedOwnersAreSkippedAndDropped) {
    Listener* gone = Listen("gone");
    Listen("kept");
    World().Destroy(&gone->GetObject());
    on_number.Raise(1);  // destruction is deferred: still called this frame
    Step();
    on_number.Raise(2);
    EXPECT_THAT(Journal(), ElementsAre("gone:1", "kept:1", "kept:2"));
    EXPECT_EQ(on_number.HandlerCount(), 1u);
}

TEST_F(EventTest, RemoveByOwnerAndMethodTakesOnlyThatPair) {
    Listener* a = Listen("a");
    on_signal.Add(a, &Listener::Signalled);
    on_number.Remove(a, &Listener::Heard);
    on_number.Raise(5);
    on_signal.Raise();
    EXPECT_THAT(Journal(), ElementsAre("a:signal"));
}

TEST_F(EventTest, ResetAllEmptiesEveryEvent) {
    Listen("a");
    on_signal.Add([] { Note("signal"); });
    EventRegistry::ResetAll();
    on_number.Raise(1);
    on_signal.Raise();
    EXPECT_TRUE(Journal().empty());
}

}  // namespace
}  // namespace engine
