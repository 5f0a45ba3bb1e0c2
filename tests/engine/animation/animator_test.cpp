// The Animator's state machine: transitions on booleans, exit times, re-entry
// rules (the shoot / shoot2 alternation of guns), playback speed, unknown
// booleans, and the Animator as an ordinary component (copies, destruction,
// scene data, operations).

#include "animation_fixture.hpp"
#include "engine/data/operations.hpp"

namespace animation_test {
namespace {

using engine::AnimationController;
using engine::Animator;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::SizeIs;

// Each test puts an Animator on a fresh rig, sets booleans or fields, advances it with Animate,
// and then reads its state, clip time, journal lines or warnings. Clip lengths in the fixture are
// whole multiples of this step (0.25 s is two steps, 0.5 s four, 1 s eight), so a clip's end falls
// on a step and not between two. A new length or step has to keep that, or the expected times
// below shift.
constexpr float kStep = 0.125f;  // exact in binary: clip times compare exactly

// Holds one controller, loaded from files as the game's content is, that the tests share. Its
// states and transitions are chosen so that each rule of the state machine can be reached with a
// few steps.
class AnimatorTest : public AnimationTest {
  protected:
    // The files have to be written before LoadAsset reads the controller, since it refers to the
    // clips by path.
    AnimatorTest() {
        // The body is spliced in after the common header, so it holds bare members without outer
        // braces. Clips that leave out "loop" stop at their end: a 0.25 s clip still reads 0.25
        // after five steps.
        auto clip = [&](const std::string& name, const std::string& body) {
            Write("clips/" + name + ".json",
                  R"({"format": 1, "type": "AnimationClip", )" + body + "}");
        };
        clip("idle", R"("length": 1, "loop": true)");
        clip("run", R"("length": 0.5, "loop": true)");
        clip("jump", R"("length": 0.5)");
        clip("short", R"("length": 0.25)");
        // The event sits at time 0, so it fires when the state is entered. Both shoot and shoot2
        // play this clip, which lets a test count entries by counting "Shoot" lines.
        clip("shoot", R"("length": 0.25, "events": [{"time": 0, "operation": "Shoot"}])");
        clip("hit", R"("length": 0.5, "loop": true)");
        // The first state, idle, is where an animator starts, and all booleans default to false.
        // The order of the transitions matters little beyond this: those from "any" are tried
        // ahead of a state's own even though run's conditions come first here. Only hit has
        // "reenter", so it is the one any-state target that can restart itself.
        Write("controllers/moves.json", R"({"format": 1, "type": "AnimationController",
            "parameters": {"run": false, "crouch": false, "jump": false, "land": false,
                           "shoot": false, "shoot2": false, "hit": false, "reload": false},
            "states": [{"name": "idle", "clip": "clips/idle.json"},
                       {"name": "run", "clip": "clips/run.json"},
                       {"name": "jump", "clip": "clips/jump.json"},
                       {"name": "land", "clip": "clips/short.json"},
                       {"name": "shoot", "clip": "clips/shoot.json"},
                       {"name": "shoot2", "clip": "clips/shoot.json"},
                       {"name": "hit", "clip": "clips/hit.json"},
                       {"name": "reload", "clip": "clips/short.json"}],
            "transitions": [
              {"from": "idle", "to": "run", "when": {"run": true, "crouch": false}},
              {"from": "run", "to": "idle", "when": {"run": false}},
              {"from": "run", "to": "run", "when": {"crouch": true}},
              {"from": "any", "to": "jump", "when": {"jump": true}},
              {"from": "jump", "to": "land", "when": {"land": true}},
              {"from": "land", "to": "idle", "exit_time": true},
              {"from": "any", "to": "shoot", "when": {"shoot": true}},
              {"from": "any", "to": "shoot2", "when": {"shoot2": true}},
              {"from": "any", "to": "hit", "when": {"hit": true}, "reenter": true},
              {"from": "idle", "to": "reload", "when": {"reload": true}},
              {"from": "reload", "to": "reload", "when": {"reload": true}, "exit_time": true}]})");
        engine::Problems problems;
        moves_ = content_->LoadAsset<AnimationController>("controllers/moves.json", problems);
        // EXPECT and not ASSERT, because ASSERT returns from the function and GoogleTest does not
        // allow that in a constructor. The problems are printed so that a mistake in the JSON
        // above can be located.
        EXPECT_TRUE(moves_) << testing::PrintToString(problems.Formatted());
    }

    // Shared and const: a test that needs other values copies the controller first.
    std::shared_ptr<const AnimationController> moves_;
};

// After setting the booleans and taking `steps` steps of kStep: the state and
// the time into its clip.
struct Beat {
    // Applied in order before the steps. Booleans not named keep their value from earlier beats,
    // so an empty list means the same booleans are still held.
    std::vector<std::pair<std::string, bool>> set;
    int steps;
    std::string state;
    // Seconds into the clip after the last step. A transition and the step's advance happen in the
    // same pass, so a state entered on that step reads 0.125, not 0.
    float time;
};

struct TransitionCase {
    const char* name;
    std::vector<Beat> beats;
};

const std::vector<TransitionCase>& TransitionCases() {
    // Times show both wrapping and restarts. In the first case ten steps make 1.25 s, which the 1
    // s looping idle clip wraps to 0.25. In the land case the clip reaches its end at 0.25, and
    // the exit-time transition is taken on the following step, giving idle at 0.125. For hit,
    // 0.375 followed by 0.125 can only be a restart, as its clip lasts 0.5 s.
    static const std::vector<TransitionCase> cases = {
        {"starts in the entry state", {{{}, 1, "idle", 0.125f}, {{}, 9, "idle", 0.25f}}},
        {"a condition moves on and its opposite back",
         {{{{"run", true}}, 1, "run", 0.125f}, {{{"run", false}}, 1, "idle", 0.125f}}},
        {"every condition must hold, also one required false",
         {{{{"run", true}, {"crouch", true}}, 3, "idle", 0.375f},
          {{{"crouch", false}}, 1, "run", 0.125f}}},
        {"any-state transitions are tried first",
         {{{{"run", true}, {"jump", true}}, 1, "jump", 0.125f}}},
        {"one transition per frame; an exit time waits for the clip's end",
         {{{{"jump", true}}, 1, "jump", 0.125f},
          {{{"jump", false}, {"land", true}}, 1, "land", 0.125f},
          {{}, 1, "land", 0.25f},
          {{}, 1, "idle", 0.125f}}},
        {"a held boolean does not restart its state",
         {{{{"shoot", true}}, 1, "shoot", 0.125f}, {{}, 4, "shoot", 0.25f}}},
        {"setting the boolean again while in its state leaves it",
         {{{{"shoot", true}}, 1, "shoot", 0.125f}, {{{"shoot", true}}, 1, "shoot", 0.25f}}},
        {"shoot and shoot2 alternate, re-entering a shoot state every time",
         {{{{"shoot", true}, {"shoot2", false}}, 2, "shoot", 0.25f},
          {{{"shoot", false}, {"shoot2", true}}, 1, "shoot2", 0.125f},
          {{{"shoot", true}, {"shoot2", false}}, 1, "shoot", 0.125f},
          {{{"shoot", false}, {"shoot2", true}}, 1, "shoot2", 0.125f},
          {{{"shoot", true}, {"shoot2", false}}, 3, "shoot", 0.25f}}},
        {"a reentering any-state transition restarts only when its boolean is set again",
         {{{{"hit", true}}, 2, "hit", 0.25f},
          {{}, 1, "hit", 0.375f},
          {{{"hit", true}}, 1, "hit", 0.125f}}},
        {"a state's own transition to itself needs its boolean set anew",
         {{{{"run", true}}, 2, "run", 0.25f},
          {{{"crouch", true}}, 1, "run", 0.125f},
          {{}, 1, "run", 0.25f}}},
        {"a transition to itself with an exit time restarts at each end",
         {{{{"reload", true}}, 1, "reload", 0.125f},
          {{}, 1, "reload", 0.25f},
          {{}, 1, "reload", 0.125f}}},
    };
    return cases;
}

TEST_F(AnimatorTest, TransitionsFollowTheBooleans) {
    for (const TransitionCase& c : TransitionCases()) {
        Animator* animator = AddAnimator(MakeRig().root, moves_);
        int beat_index = 0;
        for (const Beat& beat : c.beats) {
            for (const auto& [name, value] : beat.set)
                animator->SetBool(name, value);
            for (int i = 0; i < beat.steps; ++i)
                Animate(kStep);
            // Placed after the steps and inside the beat's loop, so a failed check names its case
            // and the beat, counted from 0.
            SCOPED_TRACE(std::string(c.name) + ", beat " + std::to_string(beat_index++));
            EXPECT_EQ(animator->CurrentState(), beat.state);
            EXPECT_TRUE(animator->IsInState(beat.state));
            EXPECT_FLOAT_EQ(animator->StateTime(), beat.time);
        }
        // Destruction completes at the end of a frame, so the Step is needed to remove this
        // animator before the next case. Without it, the old one would still be there when the
        // next rig is animated.
        World().Destroy(&animator->GetObject());
        Step();
    }
}

TEST_F(AnimatorTest, EveryEntryIntoAShootStateFiresItsShotOnce) {
    Animator* animator = AddAnimator(MakeRig().root, moves_);
    std::vector<std::string> shots;
    // Three steps are 0.375 s, longer than the 0.25 s clip, so a shot repeated when the clip ends
    // or is held there would show up as a second line with the same number.
    for (int shot = 0; shot < 6; ++shot) {
        bool first = shot % 2 == 0;
        // Both booleans are written each time. If the previous one stayed true, its any-state
        // transition would still have its condition met and could compete with the new one.
        animator->SetBool("shoot", first);
        animator->SetBool("shoot2", !first);
        for (int i = 0; i < 3; ++i)
            for (const std::string& line : Animate(kStep))
                shots.push_back(std::to_string(shot) + ":" + line);
    }
    EXPECT_THAT(shots,
                ElementsAre("0:Shoot", "1:Shoot", "2:Shoot", "3:Shoot", "4:Shoot", "5:Shoot"));
}

TEST_F(AnimatorTest, PlaybackSpeedIsAnimatorSpeedTimesStateSpeed) {
    struct Case {
        float animator_speed;
        float state_speed;
        float expected_time;
    };
    // The expected time is kStep times both speeds: 3 x 0.5 x 0.125 = 0.1875. A zero or negative
    // product leaves the time at 0, so a negative speed does not play backwards.
    const Case cases[] = {
        {1.0f, 1.0f, 0.125f}, {2.0f, 1.0f, 0.25f}, {0.5f, 2.0f, 0.125f}, {3.0f, 0.5f, 0.1875f},
        {0.0f, 1.0f, 0.0f},   {-1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A copy, because the loaded controller is const and shared. States[0] is idle, the state
        // that the single step below plays. Its clip lasts 1 s, so no case reaches the end and
        // wraps.
        auto controller = std::make_shared<AnimationController>(*moves_);
        controller->States[0].Speed = c.state_speed;
        Animator* animator = AddAnimator(MakeRig().root, controller);
        animator->Speed = c.animator_speed;
        Animate(kStep);
        EXPECT_FLOAT_EQ(animator->StateTime(), c.expected_time)
            << c.animator_speed << " x " << c.state_speed;
    }
}

TEST_F(AnimatorTest, BooleansReadTheirDefaultsThenWhatWasSet) {
    Animator* animator = AddAnimator(MakeRig().root, moves_);
    EXPECT_FALSE(animator->GetBool("run"));
    EXPECT_EQ(animator->CurrentState(), "idle");  // before its first frame
    animator->SetBool("run", true);
    EXPECT_TRUE(animator->GetBool("run"));
    animator->SetBool("run", false);
    EXPECT_FALSE(animator->GetBool("run"));
    // Setting and reading declared booleans must leave no warning.
    EXPECT_TRUE(LogLines().empty()) << testing::PrintToString(LogLines());
}

TEST_F(AnimatorTest, AnUnknownBooleanIsLoggedOncePerControllerAndName) {
    Animator* first = AddAnimator(MakeRig("First").root, moves_);
    Animator* second = AddAnimator(MakeRig("Second").root, moves_);
    // Setting and reading both count as uses, and both animators share one controller, so twelve
    // uses of "jmup" have to give a single warning. It names /First, the object that used the name
    // first.
    for (Animator* animator : {first, second}) {
        for (int i = 0; i < 3; ++i) {
            animator->SetBool("jmup", true);
            EXPECT_FALSE(animator->GetBool("jmup"));
        }
        animator->SetBool("sprint", true);
    }
    Animate(kStep);
    EXPECT_EQ(first->CurrentState(), "idle");  // nothing else changed
    EXPECT_THAT(WarningsContaining("\"jmup\""),
                ElementsAre(AllOf(HasSubstr("controllers/moves.json\" has no boolean \"jmup\""),
                                  HasSubstr("\"/First\""), HasSubstr("did you mean \"jump\""))));
    EXPECT_THAT(WarningsContaining("\"sprint\""), SizeIs(1));

    // Another controller lacking the same name reports it again, once.
    Animator* third = AddAnimator(MakeRig("Third").root, SingleState(MarkClip("a", 1, true)));
    // The total becomes two, one for each controller, although this one is used twice.
    third->SetBool("jmup", true);
    third->SetBool("jmup", false);
    EXPECT_THAT(WarningsContaining("\"jmup\""), SizeIs(2));
}

TEST_F(AnimatorTest, WithoutAControllerNothingRunsAndBooleansAreLoggedOnce) {
    Rig rig = MakeRig();
    Animator* animator = AddAnimator(rig.root, nullptr);
    // Two sets and a read without a controller share one warning, and the read falls back to
    // false.
    animator->SetBool("run", true);
    animator->SetBool("run", true);
    EXPECT_FALSE(animator->GetBool("run"));
    Animate(kStep);
    EXPECT_EQ(animator->CurrentState(), "");
    EXPECT_THAT(WarningsContaining("has no controller"), SizeIs(1));
}

TEST_F(AnimatorTest, SettingAnotherControllerStartsItAfresh) {
    Animator* animator = AddAnimator(MakeRig().root, moves_);
    // Leaves the first controller away from its entry state with a boolean set, so anything
    // carried over would be visible after the swaps below.
    animator->SetBool("run", true);
    Animate(kStep);
    ASSERT_EQ(animator->CurrentState(), "run");
    auto other = SingleState(MarkClip("other", 1, true, {{0.0f, "other starts"}}));
    // A plain field assignment is enough: the state already reads as the new controller's entry
    // state before any step, and the event at time 0 then fires on the first one.
    animator->Controller = other;
    EXPECT_EQ(animator->CurrentState(), "only");
    EXPECT_THAT(Animate(kStep), ElementsAre("other starts"));
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.125f);
    // Back to the first one: its booleans are at their defaults again.
    animator->Controller = moves_;
    // The boolean was true when this controller was replaced, so false here shows that its old
    // values were dropped.
    EXPECT_FALSE(animator->GetBool("run"));
    Animate(kStep);
    EXPECT_EQ(animator->CurrentState(), "idle");
}

TEST_F(AnimatorTest, ADestroyedAnimatorReadsAbsentAndStopsPosing) {
    // Built by hand because MarkClip makes no tracks. The track's path starts below the animator's
    // own object, and its height runs from 0 to 1 over 1 s, so 0.25 s gives 0.25.
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->Length = 1.0f;
    clip->Loop = true;
    clip->Tracks.push_back({"Body/Head", {{0.0f, {0, 0, 0}}, {1.0f, {0, 1, 0}}}, {}, {}, {}});
    Rig rig = MakeRig();
    Animator* animator = AddAnimator(rig.root, SingleState(clip));
    engine::Ref<Animator> ref(animator);
    auto& system = World().System<engine::AnimationSystem>();
    EXPECT_EQ(system.PlayerCount(), 1u);
    Animate(0.25f);
    EXPECT_FLOAT_EQ(rig.head->transform.LocalPosition().y, 0.25f);

    World().Destroy(animator);  // as the slicer does when it cuts a character
    Step();                     // still animates in this frame; gone at its end
    EXPECT_FALSE(ref);
    EXPECT_EQ(rig.root->GetComponent<Animator>(), nullptr);
    EXPECT_EQ(system.PlayerCount(), 0u);
    // Read after the Step, since that frame still moved the head. From here on neither a direct
    // pass nor a whole frame may change it.
    float height = rig.head->transform.LocalPosition().y;
    Animate(0.25f);
    Step();
    EXPECT_FLOAT_EQ(rig.head->transform.LocalPosition().y, height);
}

TEST_F(AnimatorTest, ATemplateCopyKeepsTheFieldsAndRunsOnItsOwn) {
    auto prefab = World().CreateTemplate("Enemy");
    engine::Object& root = prefab->Root();
    auto* original = root.AddComponent<Animator>();
    original->Controller = moves_;
    original->Speed = 2.0f;
    original->SetBool("run", true);  // working state stays with the original

    engine::Object* copy = World().Instantiate(*prefab);
    auto* animator = copy->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->Controller, moves_);
    EXPECT_FLOAT_EQ(animator->Speed, 2.0f);
    EXPECT_FALSE(animator->GetBool("run"));
    // One step checks both halves: idle shows that the original's "run" was not copied, and 0.25
    // instead of 0.125 shows that the copied speed of 2 is in effect.
    Animate(kStep);
    EXPECT_EQ(animator->CurrentState(), "idle");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.25f);
}

TEST_F(AnimatorTest, SceneDataSetsTheFieldsAndOperationsSetBooleans) {
    Write("scenes/level.json", R"({"format": 1, "objects": [{"name": "Enemy",
        "components": [{"type": "Animator", "Controller": "controllers/moves.json", "Speed": 0.5}]}]})");
    engine::Problems problems;
    auto scene = std::make_unique<engine::Scene>(World(), "level", "scenes/level.json", -1);
    ASSERT_TRUE(content_->BuildScene(*scene, "scenes/level.json", problems))
        << testing::PrintToString(problems.Formatted());
    auto* animator = scene->Find("/Enemy")->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // Compares pointers, not contents: loading the same path again yields the object that the
    // fixture already holds.
    EXPECT_EQ(animator->Controller, moves_);  // the same shared asset
    EXPECT_FLOAT_EQ(animator->Speed, 0.5f);

    // The boolean's name travels as the JSON argument and the value is part of the operation's
    // name, so one argument serves both calls.
    engine::Json run("run");
    EXPECT_EQ(engine::InvokeOperation(animator->GetObject(), "SetBoolTrue", &run), 1);
    EXPECT_TRUE(animator->GetBool("run"));
    EXPECT_EQ(engine::InvokeOperation(animator->GetObject(), "SetBoolFalse", &run), 1);
    EXPECT_FALSE(animator->GetBool("run"));
}

}  // namespace
}  // namespace animation_test
