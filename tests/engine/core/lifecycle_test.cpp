// The order in which the engine calls component hooks on load, activation,
// copies and destruction.

#include <gmock/gmock.h>

#include "headless_world.hpp"
#include "probe.hpp"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::EarlyProbe;
using testing_support::HeadlessWorld;
using testing_support::Journal;
using testing_support::JournalSince;
using testing_support::LateProbe;
using testing_support::Note;
using testing_support::Probe;

// Probes write "label:hook" lines into the shared journal, and the tests compare that text. The
// constructor registers the probes' execution orders before a test body adds any component.
class LifecycleTest : public HeadlessWorld {
  protected:
    LifecycleTest() { testing_support::RegisterProbeOrders(); }

    // Makes a one-scene build list and loads it at once, so hooks run before this returns and a
    // test can read the journal without a Step. The builder is captured by value because the build
    // list keeps the lambda after this call ends.
    bool Load(std::function<void(Scene&)> build) {
        World().SetBuildList({SceneSource{"test", "", [build](Scene& scene, auto&) {
                                              build(scene);
                                              return true;
                                          }}});
        return World().LoadSceneNow(0);
    }
};

// Finds its partner in OnCreated, which must see every object of the scene.
class Seeker : public Component {
  public:
    bool found_late_partner = false;

  protected:
    // The partner's own OnCreated has not run yet at this point, since LateProbe comes later in
    // execution order. The search succeeds only because the whole scene is built before the first
    // hook runs.
    void OnCreated() override { found_late_partner = FindFirst<LateProbe>() != nullptr; }
};

TEST_F(LifecycleTest, LoadCreatesActiveObjectsInExecutionOrderThenSceneOrder) {
    Seeker* seeker = nullptr;
    ASSERT_TRUE(Load([&](Scene& scene) {
        Object* a = scene.CreateObject("A");
        seeker = a->AddComponent<Seeker>();
        a->AddComponent<LateProbe>("late-a");
        a->AddComponent<Probe>("a");
        Object* b = scene.CreateObject("B");
        // B is inactive when the scene finishes loading, so its probe must appear nowhere in the
        // journal.
        b->SetActive(false);
        b->AddComponent<Probe>("b");
        Object* c = scene.CreateObject("C");
        c->AddComponent<Probe>("c");
        c->AddComponent<EarlyProbe>("early-c");
    }));
    EXPECT_TRUE(seeker->found_late_partner);
    // Execution order outranks the order of adding: early-c was added last but comes first, and
    // late-a was added before a but comes last. Equal orders fall back to scene order, a then c.
    // Each component gets created and enabled as a pair before the next one's turn.
    EXPECT_THAT(Journal(),
                ElementsAre("early-c:created", "early-c:enabled", "a:created", "a:enabled",
                            "c:created", "c:enabled", "late-a:created", "late-a:enabled"));
    Journal().clear();
    Step();
    // Each phase passes over all components before the next phase begins, so no frame hook runs
    // until every start is done.
    EXPECT_THAT(Journal(), ElementsAre("early-c:start", "a:start", "c:start", "late-a:start",
                                       "early-c:frame", "a:frame", "c:frame", "late-a:frame",
                                       "early-c:after", "a:after", "c:after", "late-a:after"));
}

TEST_F(LifecycleTest, InactiveObjectsAreCreatedWhenFirstActivated) {
    Object* holder = nullptr;
    ASSERT_TRUE(Load([&](Scene& scene) {
        holder = scene.CreateObject("Holder");
        holder->SetActive(false);
        Object* child = scene.CreateObject("Child", holder);
        // The child's probe is added before the holder's, yet the holder's hooks are expected
        // first: activation goes from parent to child, not by time of adding.
        child->AddComponent<Probe>("child");
        holder->AddComponent<Probe>("holder");
    }));
    Step(3);
    EXPECT_THAT(Journal(), IsEmpty());

    holder->SetActive(true);
    // Created and enabled run inside SetActive itself, while start waits for the next Step.
    EXPECT_THAT(Journal(),
                ElementsAre("holder:created", "holder:enabled", "child:created", "child:enabled"));
    Journal().clear();
    Step();
    EXPECT_THAT(Journal(), ElementsAre("holder:start", "child:start", "holder:frame", "child:frame",
                                       "holder:after", "child:after"));
}

class Spinner : public Component {
  public:
    int steps = 0;

  protected:
    // The routine runs up to its first co_await inside StartRoutine, so steps is already 1 before
    // any frame passes.
    void OnEnabled() override { StartRoutine(Spin()); }
    Routine Spin() {
        while (true) {
            ++steps;
            co_await NextFrame{};
        }
    }
};

TEST_F(LifecycleTest, DeactivationDisablesAndStopsRoutinesReactivationEnablesAgain) {
    Object* parent = Make("Parent");
    Object* child = Make("Child", parent);
    auto* probe = child->AddComponent<Probe>("p");
    auto* spinner = child->AddComponent<Spinner>();
    Step(2);
    EXPECT_EQ(spinner->steps, 3);  // first step inside OnEnabled, then one per frame
    EXPECT_EQ(spinner->RunningRoutineCount(), 1u);

    std::size_t mark = Journal().size();
    parent->SetActive(false);
    // Deactivating the parent changes only the child's effective state. The child's own flag stays
    // true, which is why activating the parent alone brings it back.
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(probe->IsActiveAndEnabled());
    EXPECT_EQ(spinner->RunningRoutineCount(), 0u);
    Step(3);
    // The routine was ended, not suspended, so three more frames add nothing to the count.
    EXPECT_EQ(spinner->steps, 3);
    EXPECT_THAT(JournalSince(mark), ElementsAre("p:disabled"));

    mark = Journal().size();
    parent->SetActive(true);
    Step();
    // Enabled again, never created or started a second time; OnEnabled restarted the routine.
    EXPECT_THAT(JournalSince(mark), ElementsAre("p:enabled", "p:frame", "p:after"));
    // From 3, the new routine adds one step inside OnEnabled and one in the frame, giving 5.
    EXPECT_EQ(spinner->steps, 5);
}

// Contrast with deactivating the object, which ends routines: here the disabled spinner still
// gains one step per frame, two over Step(2), while the disabled probe gets no frame or after
// hook.
TEST_F(LifecycleTest, DisablingAComponentKeepsItsRoutinesButStopsItsFrames) {
    Object* o = Make("O");
    auto* probe = o->AddComponent<Probe>("p");
    auto* spinner = o->AddComponent<Spinner>();
    Step();
    std::size_t mark = Journal().size();
    probe->SetEnabled(false);
    spinner->SetEnabled(false);
    int steps = spinner->steps;
    Step(2);
    EXPECT_THAT(JournalSince(mark), ElementsAre("p:disabled"));
    EXPECT_EQ(spinner->steps, steps + 2);
    probe->SetEnabled(true);
    EXPECT_EQ(Journal().back(), "p:enabled");
}

TEST_F(LifecycleTest, AddComponentAtRunTimeCreatesInsideTheCallAndStartsNextFrame) {
    Object* o = Make("O");
    Step();
    o->AddComponent<Probe>("late");
    // No start yet: the object already existed for a frame, but the component's first start
    // belongs to the next Step.
    EXPECT_THAT(Journal(), ElementsAre("late:created", "late:enabled"));
    Step();
    EXPECT_THAT(JournalSince(2), ElementsAre("late:start", "late:frame", "late:after"));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameWithChildren) {
    Object* parent = Make("Parent");
    Object* child = Make("Child", parent);
    parent->AddComponent<Probe>("parent");
    child->AddComponent<Probe>("child");
    Ref<Object> parent_ref(parent);
    Ref<Object> child_ref(child);
    Step();

    // Destroyed from inside a frame: still readable until the frame ends.
    class Killer : public Component {
      public:
        Ref<Object> target;
        bool still_readable = false;

      protected:
        void OnFrame() override {
            // Once the target is gone the Ref reads absent, and without this check a later frame
            // would pass null on and dereference it.
            if (!target) return;
            World::Current().Destroy(target.Get());
            // Destroy only marks the object, so the Ref stays valid and the name can still be read
            // in the same hook.
            still_readable = target && target->Name() == "Parent" && target->IsDestroyRequested();
            Note("killer:frame");
        }
    };
    auto* killer = Make("Killer")->AddComponent<Killer>();
    killer->target = parent;
    std::size_t mark = Journal().size();
    Step();
    EXPECT_TRUE(killer->still_readable);
    EXPECT_FALSE(parent_ref);
    EXPECT_FALSE(child_ref);
    // Killer was made last, so parent and child have already had their frame hook when Destroy is
    // called, and they still get their after hook. At the end of the frame the whole subtree is
    // disabled before any of it is destroyed, parent first in both passes.
    EXPECT_THAT(
        JournalSince(mark),
        ElementsAre("parent:frame", "child:frame", "killer:frame", "parent:after", "child:after",
                    "parent:disabled", "child:disabled", "parent:destroyed", "child:destroyed"));
    // Only Killer's object is left as a root.
    EXPECT_EQ(World().ActiveScene().RootCount(), 1u);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    Object* o = Make("O");
    auto* probe = o->AddComponent<Probe>("p");
    Ref<Probe> ref(probe);
    Ref<Object> object_ref(o);
    // Passing the component instead of its object limits the destruction to that component;
    // object_ref must survive the same Step that clears ref.
    World().Destroy(probe);
    EXPECT_TRUE(ref);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(object_ref);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    // It still took part in the frame in which its destruction was asked for.
    EXPECT_THAT(Journal(), ElementsAre("p:created", "p:enabled", "p:start", "p:frame", "p:after",
                                       "p:disabled", "p:destroyed"));
}

TEST_F(LifecycleTest, DestroyedObjectsFinishTheFrameAndUnstartedOnesNeverStart) {
    Object* o = Make("O");
    o->AddComponent<Probe>("p");
    World().Destroy(o);
    // The second frame shows that nothing more is called after destroyed.
    Step(2);
    EXPECT_THAT(Journal(), ElementsAre("p:created", "p:enabled", "p:start", "p:frame", "p:after",
                                       "p:disabled", "p:destroyed"));
    // Created and destroyed between frames: no start at all.
    Journal().clear();
    Object* q = Make("Q");
    q->AddComponent<Probe>("q");
    // Deactivation is what keeps q from starting: p above was also destroyed before its first
    // frame and still got its start. The disabled entry comes from this call and is not repeated
    // when the object is destroyed.
    q->SetActive(false);
    World().Destroy(q);
    Step();
    EXPECT_THAT(Journal(), ElementsAre("q:created", "q:enabled", "q:disabled", "q:destroyed"));
}

TEST_F(LifecycleTest, ReferencesToDestroyedTargetsReadAbsentAndListsSkipThem) {
    std::vector<Ref<Probe>> probes;
    for (int i = 0; i < 4; ++i)
        probes.emplace_back(Make("O" + std::to_string(i))->AddComponent<Probe>());
    // A copied Ref follows the target and not the list slot, so it must turn absent together with
    // probes[1].
    Ref<Probe> copy = probes[1];
    EXPECT_EQ(copy, probes[1]);
    EXPECT_NE(probes[0], probes[1]);
    World().Destroy(&probes[1]->GetObject());
    World().Destroy(&probes[3]->GetObject());
    Step();
    int alive = 0;
    for (const Ref<Probe>& probe : probes)
        if (probe) ++alive;
    // Objects 1 and 3 were destroyed, which leaves 0 and 2.
    EXPECT_EQ(alive, 2);
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy, Ref<Probe>());  // absent equals absent
    // A new object reusing the freed slot is not mistaken for the old one.
    Make("New")->AddComponent<Probe>();
    EXPECT_FALSE(copy);
}

TEST_F(LifecycleTest, SearchesSeeActiveObjectsInSceneOrderAcrossScenes) {
    Object* first = Make("First");
    auto* a = first->AddComponent<Probe>("a");
    Object* hidden = Make("Hidden");
    hidden->AddComponent<Probe>("hidden");
    hidden->SetActive(false);
    Object* keeper = Make("Keeper");
    auto* k = keeper->AddComponent<Probe>("k");
    // Keeper is made before Last, but once persistent it is searched after the active scene's
    // objects, hence a, b, k below.
    World().MarkPersistent(keeper);
    Object* last = Make("Last");
    auto* b = last->AddComponent<Probe>("b");

    EXPECT_EQ(World().FindFirst<Probe>(), a);
    EXPECT_THAT(World().FindAll<Probe>(), ElementsAre(a, b, k));
    // Lookup by name skips inactive objects too, while persistent ones are still found.
    EXPECT_EQ(World().FindObject("Hidden"), nullptr);
    EXPECT_EQ(World().FindObject("Keeper"), keeper);
    EXPECT_EQ(first->GetComponentInChildren<Probe>(), a);
}

TEST_F(LifecycleTest, ComponentSearchesInChildrenAndParents) {
    Object* root = Make("Root");
    Object* left = Make("Left", root);
    Object* deep = Make("Deep", left);
    Object* right = Make("Right", root);
    auto* deep_probe = deep->AddComponent<Probe>("deep");
    auto* right_probe = right->AddComponent<Probe>("right");
    auto* root_probe = root->AddComponent<Probe>("root");
    // This hides Deep as well, because downward searches go by the state in the hierarchy and not
    // by the object's own flag.
    left->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Probe>(), root_probe);
    EXPECT_THAT(root->GetComponentsInChildren<Probe>(), ElementsAre(root_probe, right_probe));
    // Passing true includes inactive objects. Results come depth first, so Deep under Left
    // precedes Right, and the root comes first although its probe was added last.
    EXPECT_THAT(root->GetComponentsInChildren<Probe>(true),
                ElementsAre(root_probe, deep_probe, right_probe));
    EXPECT_EQ(deep->GetComponentInParent<Probe>(), deep_probe);
    // Upward searches start at the object itself and go nearest first. They find deep_probe
    // without a flag, even though Deep is inactive in the hierarchy.
    EXPECT_THAT(deep->GetComponentsInParent<Probe>(), ElementsAre(deep_probe, root_probe));
    EXPECT_EQ(left->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(left->GetComponentInChildren<Probe>(true), deep_probe);
}

TEST_F(LifecycleTest, OnlyTypesWithAFrameHookAreDispatched) {
    class Quiet : public Component {};
    Make("A")->AddComponent<Quiet>();
    Make("B")->AddComponent<Probe>();
    Step();
    // Two components are alive, but Quiet overrides no hook, so only Probe counts.
    EXPECT_EQ(World().FrameHookCount(), 1u);
}

}  // namespace
}  // namespace engine
