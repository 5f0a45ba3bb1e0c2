// Animation events: each passed exactly once, whatever the step (several in one
// frame, across one or several loop wraps, at 0 and at the end of a clamped
// clip), none while frozen, none of a clip left by a transition, delivered after
// every player posed, and where they sit in the frame.

#include <cmath>
#include <map>

#include "animation_fixture.hpp"

namespace animation_test {
namespace {

using engine::Animator;
using testing::ElementsAre;
using testing::IsEmpty;

// Each test plays clips with marked events on one or more rigs, advances the world by chosen
// steps, and compares the lines noted during those steps with the expected ones. Event names
// double as the noted text, so both count and order can be checked. Tests that run several cases
// in one world disable each animator at the end of its case, because a player left running would
// add its events to the next case. The last two tests use small components that note poses and
// states, which shows where animation sits within a frame.
class EventsTest : public AnimationTest {};

// How many times an event at `event_time` of a looping clip of `length` has
// passed after `total` seconds of play: at event_time + k * length <= total.
int PassesOfLoopingEvent(float event_time, float length, double total) {
    // An event more than one length ahead of the total would otherwise give a negative count: time
    // 0.5, length 0.2 and total 0 make floor(-2.5) + 1 = -2.
    if (event_time > total) return 0;
    // The + 1 counts the first pass, at k = 0. With length 0.5 and total 10.05, the event at 0.1
    // gives floor(19.9) + 1 = 20, and the event at 0 gives floor(20.1) + 1 = 21.
    return static_cast<int>(std::floor((total - event_time) / length)) + 1;
}

TEST_F(EventsTest, ALoopingClipPassesEachEventOncePerCycleWhateverTheStep) {
    const float kLength = 0.5f;
    // The events at 0 and 0.5 sit on the two sides of the wrap, so both are due at the same
    // instant there, yet each keeps its own count.
    const std::vector<float> kEventTimes{0.0f, 0.1f, 0.3f, 0.5f};
    struct Case {
        float step;
        int steps;  // step x steps = 10.05 s, between event instants
    };
    // From many steps per cycle to one step spanning four cycles.
    const Case cases[] = {{0.01675f, 600}, {0.201f, 50}, {0.8375f, 12}, {2.01f, 5}};
    for (const Case& c : cases) {
        std::vector<std::pair<float, std::string>> events;
        // The time's text is the event's name and also the key for the lookup below, so both
        // places must format it the same way.
        for (float time : kEventTimes)
            events.emplace_back(time, std::to_string(time));
        Animator* animator =
            AddAnimator(MakeRig().root, SingleState(MarkClip("loop", kLength, true, events)));
        // Looking up a missing key yields 0, so an event that never fired still compares as a
        // count and fails the check properly.
        std::map<std::string, int> counts;
        for (int i = 0; i < c.steps; ++i)
            for (const std::string& line : Animate(c.step))
                ++counts[line];
        // Multiplying in double keeps the total close to 10.05, clear of the event instants where
        // rounding could change the expected count by one.
        double total = static_cast<double>(c.step) * c.steps;
        for (float time : kEventTimes)
            EXPECT_EQ(counts[std::to_string(time)], PassesOfLoopingEvent(time, kLength, total))
                << "event at " << time << ", step " << c.step;
        // The next case uses the same event names, so this player must stop before its passes are
        // counted there too.
        animator->SetEnabled(false);
    }
}

struct SequenceCase {
    const char* name;
    float length;
    bool loop;
    // Runs parallel to `expected`, which is indexed without a bounds check and so needs at least
    // as many entries.
    std::vector<float> steps;
    std::vector<std::vector<std::string>> expected;  // per step
};

// Events at 0, 0.25 and at the end (0.5); steps exact in binary.
const std::vector<SequenceCase>& SequenceCases() {
    // The first step includes its own start, so the event at 0 fires; later steps exclude their
    // start and include their end. With steps of 0.875, the first covers 0 to 0.875: events at 0,
    // 0.25 and 0.5, then the next cycle's 0 at 0.5 and its 0.25 at 0.75. The second runs on to
    // 1.75 and passes the wraps at 1.0 and 1.5.
    static const std::vector<SequenceCase> cases = {
        {"clamped, small steps: 0 at the start, the end once",
         0.5f,
         false,
         {0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f},
         {{"0"}, {"0.25"}, {}, {"0.5"}, {}, {}}},
        {"clamped, one step of 1.7 lengths: all at once, then nothing",
         0.5f,
         false,
         {0.85f, 0.85f, 0.85f},
         {{"0", "0.25", "0.5"}, {}, {}}},
        {"looping, small steps: the end and the next start at the wrap",
         0.5f,
         true,
         {0.125f, 0.125f, 0.125f, 0.125f, 0.125f},
         {{"0"}, {"0.25"}, {}, {"0.5", "0"}, {}}},
        {"looping, steps of 1.75 lengths: several wraps in one frame",
         0.5f,
         true,
         {0.875f, 0.875f},
         {{"0", "0.25", "0.5", "0", "0.25"}, {"0.5", "0", "0.25", "0.5", "0", "0.25"}}},
        {"looping, a step of exactly one length",
         0.5f,
         true,
         {0.5f, 0.5f},
         {{"0", "0.25", "0.5", "0"}, {"0.25", "0.5", "0"}}},
    };
    return cases;
}

TEST_F(EventsTest, EventsPassInOrderOnTheStepThatReachesThem) {
    for (const SequenceCase& c : SequenceCases()) {
        auto clip =
            MarkClip("clip", c.length, c.loop, {{0.0f, "0"}, {0.25f, "0.25"}, {0.5f, "0.5"}});
        Animator* animator = AddAnimator(MakeRig().root, SingleState(clip));
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(Animate(c.steps[i]), c.expected[i]) << c.name << ", step " << i;
        animator->SetEnabled(false);
    }
}

TEST_F(EventsTest, AClampedClipStopsAtItsEnd) {
    Animator* animator =
        AddAnimator(MakeRig().root, SingleState(MarkClip("once", 0.5f, false, {{0.5f, "end"}})));
    // The frames run well past the clip's length, so an end event that fired again while the clip
    // is held there would show as a second entry.
    EXPECT_THAT(Frames(60), ElementsAre("end"));
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.5f);
}

TEST_F(EventsTest, FrozenBySpeedOrTimeScaleNothingAdvancesOrFires) {
    struct Case {
        const char* name;
        float speed;
        float time_scale;
    };
    // Each case sets one factor to zero and leaves the other at 1, so either one alone has to stop
    // the clip.
    const Case cases[] = {{"speed 0", 0.0f, 1.0f}, {"time scale 0", 1.0f, 0.0f}};
    for (const Case& c : cases) {
        auto clip = MarkClip("clip", 0.5f, true, {{0.0f, "start"}, {0.25f, "middle"}});
        Animator* animator = AddAnimator(MakeRig().root, SingleState(clip));
        animator->Speed = c.speed;
        World().GetTime().SetTimeScale(c.time_scale);
        // The event at 0 must stay silent although the clip stands exactly on it: a step that
        // advances by nothing passes nothing.
        EXPECT_THAT(Frames(120), IsEmpty()) << c.name;
        EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f) << c.name;
        // Moving again, the clip starts where it stood: its event at 0 fires first.
        animator->Speed = 1.0f;
        World().GetTime().SetTimeScale(1.0f);
        // Sixteen frames have to reach 0.25 but stay short of the wrap at 0.5, where "start" would
        // fire a second time.
        EXPECT_THAT(Frames(16), ElementsAre("start", "middle")) << c.name;
        animator->SetEnabled(false);
    }
}

TEST_F(EventsTest, ATransitionFiresNothingOfTheOldClipBeyondWhereItWas) {
    auto controller = std::make_shared<engine::AnimationController>();
    controller->Parameters.push_back({"go", false});
    controller->States.push_back(
        {"a", MarkClip("a", 1.0f, false, {{0.0f, "a0"}, {0.375f, "a late"}}), 1.0f, {}});
    controller->States.push_back({"b", MarkClip("b", 1.0f, false, {{0.0f, "b0"}}), 1.0f, {}});
    // The transition refers to its target state and its parameter by index: 1 is "b" and 0 is
    // "go". Reordering the lists above would change its meaning.
    controller->Transitions.push_back({engine::AnimationTransition::kAnyState, 1, {{0, true}}});
    Animator* animator = AddAnimator(MakeRig().root, controller);
    EXPECT_THAT(Animate(0.25f), ElementsAre("a0"));
    animator->SetBool("go", true);
    // The step that leaves "a" would have reached its 0.375 event.
    EXPECT_THAT(Animate(0.25f), ElementsAre("b0"));
    // Nothing sets "go" back to false, so a transition that entered "b" again from itself would
    // show here as another "b0".
    EXPECT_THAT(Animate(1.0f), IsEmpty());
}

TEST_F(EventsTest, AnEventThatDisablesItsPlayerEndsThatPlayersEventsOfTheFrame) {
    auto clip = MarkClip("clip", 1.0f, false, {{0.0f, "before"}, {0.5f, "after"}});
    // Inserting at index 1 keeps the events sorted by time: 0, 0.25, 0.5.
    clip->Events.insert(clip->Events.begin() + 1,
                        engine::AnimationEvent{0.25f, "DisablePlayers", {}});
    Rig first = MakeRig("First");
    Rig second = MakeRig("Second");
    Animator* stopped = AddAnimator(first.root, SingleState(clip));
    AddAnimator(second.root, SingleState(MarkClip("other", 1.0f, false, {{0.5f, "other"}})));
    // One step passes all three events of the first clip. "after" is dropped because its player
    // was disabled at 0.25, while the second player's event still arrives.
    EXPECT_THAT(Animate(0.75f), ElementsAre("before", "DisablePlayers", "other"));
    EXPECT_FALSE(stopped->IsActiveAndEnabled());
}

TEST_F(EventsTest, AnEventNoComponentAnswersIsLoggedOncePerClip) {
    auto clip = MarkClip("clip", 0.5f, true, {{0.0f, "answered"}});
    clip->Events.push_back(engine::AnimationEvent{0.25f, "Reload", {}});
    AddAnimator(MakeRig("First").root, SingleState(clip));
    AddAnimator(MakeRig("Second").root, SingleState(clip));
    // Each step is one full length, so "Reload" passes on both rigs in every step, eight times in
    // all, for a single warning.
    for (int i = 0; i < 4; ++i)
        Animate(0.5f);
    EXPECT_THAT(WarningsContaining("\"Reload\""),
                ElementsAre(testing::HasSubstr("no component of \"/First\" has the operation "
                                               "\"Reload\" that the clip \"clip\" calls")));
}

// An event that reads another rig's pose: the other rig has posed already.
class Watcher : public engine::Component {
  public:
    // Must be set before the event fires, since NoteHeight dereferences it without a check.
    engine::Ref<engine::Object> Watched;
    void NoteHeight() {
        testing_support::Note("height " + std::to_string(Watched->transform.LocalPosition().y));
    }
};

TEST_F(EventsTest, EventsRunAfterEveryPlayerPosed) {
    engine::TypeRegistry::Global().Component<Watcher>().Operation("NoteHeight",
                                                                  &Watcher::NoteHeight);
    auto rise = std::make_shared<engine::AnimationClip>();
    rise->Length = 1.0f;
    // The empty path animates the player's own object. Its height equals the elapsed time, so it
    // is 0.5 after a step of 0.5.
    rise->Tracks.push_back({"", {{0.0f, {0, 0, 0}}, {1.0f, {0, 1, 0}}}, {}, {}, {}});
    auto reader = MarkClip("reader", 1.0f, false);
    reader->Events.push_back(engine::AnimationEvent{0.5f, "NoteHeight", {}});
    engine::Object* watching = Make("Watching");
    engine::Object* watched = Make("Watched");
    watching->AddComponent<Watcher>()->Watched = watched;
    AddAnimator(watching, SingleState(reader));  // enabled first, so it animates first
    AddAnimator(watched, SingleState(rise));
    // If the reader's event ran as soon as its own player had posed, the watched object would not
    // have moved yet and the height would read 0.
    EXPECT_THAT(Animate(0.5f), ElementsAre("height 0.500000"));
    // The registry is global and outlives the test, so the type registered above is taken out
    // again.
    engine::TypeRegistry::Global().Remove<Watcher>();
}

// Sets a boolean in OnFrame and reads the state and pose in OnAfterFrame.
class Driver : public engine::Component {
  public:
    Animator* animator = nullptr;
    engine::Object* head = nullptr;

  protected:
    void OnFrame() override { animator->SetBool("up", true); }
    void OnAfterFrame() override {
        testing_support::Note(animator->CurrentState() + " " +
                              std::to_string(head->transform.LocalPosition().y));
    }
};

TEST_F(EventsTest, AnimationRunsAfterOnFrameAndBeforeOnAfterFrame) {
    auto controller = std::make_shared<engine::AnimationController>();
    controller->Parameters.push_back({"up", false});
    auto lifted = std::make_shared<engine::AnimationClip>();
    lifted->Length = 1.0f;
    // A single key holds its value at every time, so the head's height is 2 as soon as this clip
    // poses it.
    lifted->Tracks.push_back({"Body/Head", {{0.0f, {0, 2, 0}}}, {}, {}, {}});
    controller->States.push_back({"down", nullptr, 1.0f, {}});
    controller->States.push_back({"up", lifted, 1.0f, {}});
    controller->Transitions.push_back({engine::AnimationTransition::kAnyState, 1, {{0, true}}});
    Rig rig = MakeRig();
    auto* driver = rig.root->AddComponent<Driver>();
    driver->animator = AddAnimator(rig.root, controller);
    driver->head = rig.head;
    // One frame has to suffice: the boolean set in OnFrame takes the transition, the new state
    // poses the head, and OnAfterFrame sees both. Were animation to run before OnFrame, the note
    // would still name "down".
    EXPECT_THAT(Frames(1), ElementsAre("up 2.000000"));
}

}  // namespace
}  // namespace animation_test
