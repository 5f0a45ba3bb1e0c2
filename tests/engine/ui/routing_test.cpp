// Pointer routing: the topmost target, canvas groups, clicks, buttons.

#include "ui_fixture.hpp"

namespace ui_test {
namespace {

using testing::ElementsAre;
using testing_support::Journal;

// Checks which object receives the pointer and what it then hears. Tests queue pointer events
// stamped with a frame number, step the world through those frames and compare the shared journal,
// into which buttons and recorders write, with the expected entries in order. A button's own click
// reads "clicked", a recorder's reads "click", so the two can be told apart. Event frames must lie
// ahead of the current frame count, so loops offset them by it, and the journal has to be cleared
// between cases.
class Routing : public UiTest {};

TEST_F(Routing, TheTopmostTargetUnderThePointerIsHit) {
    const struct {
        const char* name;
        // Alters the upper panel before the layout; the lower one stays as it is and catches
        // whatever the upper one no longer takes.
        void (*change)(engine::Object& top);
        const char* expected;
    } cases[] = {
        {"the later sibling", [](engine::Object&) {}, "Top"},
        {"a child over it",
         [](engine::Object& top) {
             engine::Object* child = top.GetWorld().CreateObject("Child", &top);
             child->AddComponent<engine::RectTransform>()->SizeDelta = {10, 10};
             child->AddComponent<engine::Image>();
         },
         "Child"},
        {"not a pointer target",
         [](engine::Object& top) { top.GetComponent<engine::Image>()->PointerTarget = false; },
         "Bottom"},
        {"a disabled image",
         [](engine::Object& top) { top.GetComponent<engine::Image>()->SetEnabled(false); },
         "Bottom"},
        {"an inactive object", [](engine::Object& top) { top.SetActive(false); }, "Bottom"},
        {"a text over it",
         [](engine::Object& top) {
             // With the image off, only the text could still claim the point. It does not, so the
             // hit falls through to the lower panel.
             top.GetComponent<engine::Image>()->SetEnabled(false);
             top.AddComponent<engine::Text>()->Content = "label";
         },
         "Bottom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Object* bottom = &Panel("Bottom", {500, 500}, {200, 200})->GetObject();
        engine::Object* top = &Panel("Top", {500, 500}, {100, 100})->GetObject();
        c.change(*top);
        // Hit tests answer from the last layout, so it has to run after the change.
        Ui().Layout(1080, 1920);
        engine::Object* hit = Ui().HitTest({500, 500});
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->Name(), c.expected);
        // Bottom spans 400 to 600 and Top 450 to 550, so (410, 410) lies in Bottom alone, whatever
        // was done to Top.
        EXPECT_EQ(Ui().HitTest({410, 410})->Name(), "Bottom");
        EXPECT_EQ(Ui().HitTest({399, 500}), nullptr);
        EXPECT_EQ(Ui().HitTest({600, 500}), nullptr);  // the right edge is outside
        World().Destroy(bottom);
        World().Destroy(top);
        Step();
    }
}

// A button under a panel that holds another button; the panel's canvas group
// decides what the pointer reaches.
TEST_F(Routing, CanvasGroupsBlockOrPassThePointer) {
    const struct {
        const char* name;
        bool receives;
        bool interactable;
        bool group_enabled;
        // Only one of the two buttons may appear here. Without interaction the front recorder
        // still hears the press, the release and the click, but the button's own "clicked" is
        // missing, and Back hears nothing because the group still blocks.
        std::vector<std::string> journal;
    } cases[] = {
        {"an ordinary group",
         true,
         true,
         true,
         {"Front:down", "Front:up", "Front:clicked", "Front:click"}},
        {"receives nothing, blocks nothing",
         false,
         true,
         true,
         {"Back:down", "Back:up", "Back:clicked", "Back:click"}},
        {"not interactable: blocks but no click",
         true,
         false,
         true,
         {"Front:down", "Front:up", "Front:click"}},
        {"a disabled group",
         false,
         false,
         false,
         {"Front:down", "Front:up", "Front:clicked", "Front:click"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the panel, so it lies underneath and hears the pointer only if the group
        // lets it pass.
        engine::Button* back = ButtonAt("Back", {300, 300}, {200, 200});
        back->GetObject().AddComponent<Recorder>();
        engine::Object* panel = Make("Panel", canvas_);
        auto* group = panel->AddComponent<engine::CanvasGroup>();
        group->ReceivesPointerEvents = c.receives;
        group->Interactable = c.interactable;
        // In the disabled case both other flags are false as well, yet Front must act as under an
        // ordinary group: a disabled group's settings do not count.
        group->SetEnabled(c.group_enabled);
        engine::Button* front = ButtonAt("Front", {300, 300}, {100, 100}, panel);
        front->GetObject().AddComponent<Recorder>();
        uint64_t frame = World().GetTime().FrameCount();
        Press(frame + 1, {300, 300});
        Release(frame + 2, {300, 300});
        Journal().clear();
        // One frame each for the press and the release, and one more in which nothing further may
        // arrive.
        Step(3);
        EXPECT_EQ(Journal(), c.journal);
        World().Destroy(&back->GetObject());
        World().Destroy(panel);
        Step();
    }
}

TEST_F(Routing, AClickIsAPressAndAReleaseOverTheSameButton) {
    const Vec2 a{200, 200};
    const Vec2 b{600, 200};
    const Vec2 nowhere{900, 900};
    const struct {
        const char* name;
        std::vector<engine::PointerEvent> events;  // frames from 1
        std::vector<std::string> clicks;
    } cases[] = {
        {"press and release on A",
         {{1, engine::PointerAction::Down, a}, {3, engine::PointerAction::Up, a}},
         {"A:clicked"}},
        {"within one frame",
         {{1, engine::PointerAction::Down, a}, {1, engine::PointerAction::Up, a}},
         {"A:clicked"}},
        {"press on A, release on B",
         {{1, engine::PointerAction::Down, a}, {3, engine::PointerAction::Up, b}},
         {}},
        {"press on A, release on nothing",
         {{1, engine::PointerAction::Down, a}, {3, engine::PointerAction::Up, nowhere}},
         {}},
        {"press on nothing, release on A",
         {{1, engine::PointerAction::Down, nowhere}, {3, engine::PointerAction::Up, a}},
         {}},
        {"drag out and back",
         {{1, engine::PointerAction::Down, a},
          {2, engine::PointerAction::Move, b},
          {3, engine::PointerAction::Move, a + Vec2{5, 5}},
          {4, engine::PointerAction::Up, a + Vec2{5, 5}}},
         {"A:clicked"}},
        {"two clicks",
         {{1, engine::PointerAction::Down, a},
          {2, engine::PointerAction::Up, a},
          {3, engine::PointerAction::Down, b},
          {4, engine::PointerAction::Up, b}},
         {"A:clicked", "B:clicked"}},
    };
    ButtonAt("A", a, {100, 100});
    ButtonAt("B", b, {100, 100});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t start = World().GetTime().FrameCount();
        // Taken by value, because the frame is rewritten below and the table is const. If five
        // frames have already run, an event for frame 1 is queued for frame 6.
        for (engine::PointerEvent event : c.events) {
            event.frame += start;
            Pointer().Queue(event);
        }
        Journal().clear();
        // The longest case ends in frame 4, so five steps use up its events and leave nothing to
        // leak into the next case, which shares the same two buttons.
        Step(5);
        EXPECT_EQ(Journal(), c.clicks);
    }
}

TEST_F(Routing, PressDragAndReleaseReachThePressedObjectInOrder) {
    Panel("Knob", {200, 200}, {100, 100})->GetObject().AddComponent<Recorder>();
    Press(1, {200, 200});
    Move(2, {204, 200});  // within the drag threshold
    Move(3, {230, 200});
    Move(4, {260, 220});
    Release(5, {260, 220});
    Step(5);
    // The 4-pixel move in frame 2 leaves no entry. At 30 pixels the drag begins and reports its
    // first movement in the same frame. After a drag the release brings "up" and then "end", but
    // no click.
    EXPECT_THAT(Journal(), ElementsAre("Knob:down", "Knob:begin", "Knob:drag", "Knob:drag",
                                       "Knob:up", "Knob:end"));
    auto* recorder = World().FindObject("Knob")->GetComponent<Recorder>();
    // The full way from press to release, (260 - 200, 220 - 200): the 4 pixels held back by the
    // threshold are not lost.
    EXPECT_EQ(recorder->dragged, Vec2(60, 20));
    EXPECT_EQ(recorder->last_press_position, Vec2(200, 200));
}

TEST_F(Routing, APressWithoutAHandlerGoesUpToTheNearestOne) {
    engine::Image* frame = Panel("Frame", {300, 300}, {200, 200});
    frame->GetObject().AddComponent<Recorder>();
    // Its centre is 100 units in from the frame's corner at (200, 200), so it is the topmost image
    // at the pressed point (300, 300).
    Panel("Icon", {100, 100}, {50, 50}, &frame->GetObject());  // a picture inside, no handler
    Press(1, {300, 300});
    Release(2, {300, 300});
    Step(2);
    EXPECT_THAT(Journal(), ElementsAre("Frame:down", "Frame:up", "Frame:click"));
}

TEST_F(Routing, NonInteractableButtonsTakeThePointerButNeverClick) {
    engine::Button* button = ButtonAt("Play", {200, 200}, {100, 100});
    // Draws afresh on each call. The button is the only widget, so vertex 0 belongs to it.
    auto tint = [&] { return Draw().vertices[0].color; };
    EXPECT_EQ(tint(), button->NormalColor);
    Press(1, {200, 200});
    // Press and release are stepped separately, because the pressed state and its colour can only
    // be seen between them.
    Step();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(tint(), button->PressedColor);
    Release(2, {200, 200});
    Step();
    EXPECT_EQ(tint(), button->NormalColor);
    EXPECT_THAT(Journal(), ElementsAre("Play:clicked"));

    Journal().clear();
    button->Interactable = false;
    // The colour follows the flag at once, with no frame or pointer event in between.
    EXPECT_EQ(tint(), button->DisabledColor);
    Press(3, {200, 200});
    Step();
    EXPECT_FALSE(button->IsPressed());
    Release(4, {200, 200});
    Step();
    button->Click();  // nor from code
    EXPECT_TRUE(Journal().empty());
}

TEST_F(Routing, APressedObjectDestroyedBeforeTheReleaseGetsNothing) {
    engine::Button* button = ButtonAt("Gone", {200, 200}, {100, 100});
    button->GetObject().AddComponent<Recorder>();
    Press(1, {200, 200});
    Step();
    World().Destroy(&button->GetObject());
    Step();
    // The press must not keep pointing at the destroyed object: the release in frame 3 finds no
    // receiver, so neither "up" nor a click is noted.
    EXPECT_EQ(Ui().PressedObject(), nullptr);
    Release(3, {200, 200});
    Step();
    EXPECT_THAT(Journal(), ElementsAre("Gone:down"));
}

TEST_F(Routing, HitTestsBetweenFramesPassOverDestroyedWidgets) {
    Panel("Under", {200, 200}, {100, 100});
    engine::Image* over = Panel("Over", {200, 200}, {100, 100});
    Step();
    EXPECT_EQ(Ui().HitTest({200, 200}), &over->GetObject());
    World().Destroy(&over->GetObject());
    Step();  // laid out and drawn with it, destroyed at the end of the frame
    // No new layout has run since the destruction, so the hit test itself has to skip the dead
    // widget and go on to the one below.
    EXPECT_EQ(Ui().HitTest({200, 200})->Name(), "Under");
}

// Polls the pointer state each frame instead of handling routed events, as game code outside the
// UI would.
class Reader : public engine::Component {
  protected:
    void OnFrame() override {
        if (engine::PointerInput::Current().Down()) testing_support::Note("reader:down");
    }
};

TEST_F(Routing, GameCodeStillSeesTheRawPointer) {
    ButtonAt("Play", {200, 200}, {100, 100});
    Make("Reader")->AddComponent<Reader>();
    Press(1, {200, 200});
    // Released in the same frame as the press, and the polled state must still report the press.
    Release(1, {200, 200});
    Step();
    // The raw press is read in OnFrame, before the click it causes.
    EXPECT_THAT(Journal(), ElementsAre("reader:down", "Play:clicked"));
}

}  // namespace
}  // namespace ui_test
