// Reading AnimationController files: booleans, states with their clips,
// transitions, and a located problem for each malformed piece, including
// transitions that name states or booleans the controller lacks.

#include <functional>

#include "animation_fixture.hpp"

namespace animation_test {
namespace {

using engine::AnimationController;
using engine::AnimationTransition;
using testing::ElementsAre;

// Controllers name their clips by path, and loading one loads its clips as well, so each test
// starts with two clips on disk. Both loop, which the checks of Loops() count on.
class ControllerFile : public AnimationTest {
  protected:
    ControllerFile() {
        Write("clips/idle.json",
              R"({"format": 1, "type": "AnimationClip", "length": 1, "loop": true})");
        Write("clips/run.json",
              R"({"format": 1, "type": "AnimationClip", "length": 0.5, "loop": true})");
    }
    std::shared_ptr<const AnimationController> Load(const std::string& relative,
                                                    engine::Problems& problems) {
        return content_->LoadAsset<AnimationController>(relative, problems);
    }
};

TEST_F(ControllerFile, ReadsBooleansStatesAndTransitions) {
    // The file picks values that differ from the defaults: the entry is the second state, run has
    // a speed and turns its clip's looping off, and pose has no clip at all. Of the three
    // transitions, one has only booleans, one starts from "any" and one has only "exit_time".
    Write("controllers/walker.json", R"({
        "format": 1, "type": "AnimationController",
        "parameters": {"run": false, "idle": true},
        "entry": "run",
        "states": [{"name": "idle", "clip": "clips/idle.json"},
                   {"name": "run", "clip": "clips/run.json", "speed": 1.5, "loop": false},
                   {"name": "pose", "clip": null}],
        "transitions": [{"from": "idle", "to": "run", "when": {"run": true, "idle": false}},
                        {"from": "any", "to": "pose", "when": {"idle": true}, "reenter": true},
                        {"from": "run", "to": "idle", "exit_time": true}]})");
    engine::Problems problems;
    auto controller = Load("controllers/walker.json", problems);
    ASSERT_TRUE(controller) << testing::PrintToString(problems.Formatted());

    ASSERT_EQ(controller->Parameters.size(), 2u);
    // Looked up by name so that the test does not depend on the order in which the JSON object's
    // members are stored.
    int run = controller->FindParameter("run");
    int idle = controller->FindParameter("idle");
    // Asserted before the casts below: a negative index turned into std::size_t would become a
    // huge one.
    ASSERT_GE(run, 0);
    ASSERT_GE(idle, 0);
    EXPECT_FALSE(controller->Parameters[static_cast<std::size_t>(run)].Default);
    EXPECT_TRUE(controller->Parameters[static_cast<std::size_t>(idle)].Default);

    ASSERT_EQ(controller->States.size(), 3u);
    EXPECT_EQ(controller->Entry, 1);
    // Clips are the shared assets of their files.
    EXPECT_EQ(controller->States[0].Clip,
              content_->LoadAsset<engine::AnimationClip>("clips/idle.json", problems));
    // idle does not write "loop", so the clip's own flag holds.
    EXPECT_TRUE(controller->States[0].Loops());
    EXPECT_FLOAT_EQ(controller->States[1].Speed, 1.5f);
    EXPECT_FALSE(controller->States[1].Loops());  // the state overrides its looping clip
    EXPECT_EQ(controller->States[2].Clip, nullptr);

    ASSERT_EQ(controller->Transitions.size(), 3u);
    const AnimationTransition& to_run = controller->Transitions[0];
    EXPECT_EQ(to_run.From, 0);
    EXPECT_EQ(to_run.To, 1);
    ASSERT_EQ(to_run.When.size(), 2u);
    // The conditions may come in either order. "run" must hold true and "idle" false, so the
    // required value equals the answer to whether this condition is about run. For idle that is
    // false == false.
    for (const engine::AnimationCondition& condition : to_run.When)
        EXPECT_EQ(condition.Value, condition.Parameter == run);
    // "any" gets a marker of its own in From, not the index of a state. A state called "any" is
    // refused in the table below, so the word cannot mean both.
    EXPECT_EQ(controller->Transitions[1].From, AnimationTransition::kAnyState);
    EXPECT_TRUE(controller->Transitions[1].Reenter);
    EXPECT_TRUE(controller->Transitions[2].ExitTime);
    // A transition with "exit_time" needs no booleans, so an empty When is valid here; with
    // neither, the file is refused.
    EXPECT_TRUE(controller->Transitions[2].When.empty());
}

// The smallest controller: two states with only a name. Clips, booleans, transitions and the entry
// are all left out, and none of that is a problem.
TEST_F(ControllerFile, EntryDefaultsToTheFirstState) {
    Write("controllers/plain.json", R"({"format": 1, "type": "AnimationController",
        "states": [{"name": "a"}, {"name": "b"}]})");
    engine::Problems problems;
    auto controller = Load("controllers/plain.json", problems);
    ASSERT_TRUE(controller) << testing::PrintToString(problems.Formatted());
    EXPECT_EQ(controller->Entry, 0);
    EXPECT_TRUE(controller->Parameters.empty());
    EXPECT_TRUE(controller->Transitions.empty());
}

struct MalformedController {
    const char* name;
    const char* body;         // after {"format": 1, "type": "AnimationController",
    // A problem of the file as a whole has an empty pointer, so its text starts with the colon, as
    // in the "no states" row.
    const char* expected;     // "pointer: message"
    // Set for the rows about transitions: they would otherwise have no states and give a second
    // problem for that.
    bool two_states = false;  // body follows two booleans and the states "idle" and "run"
};

// Ends in a comma and a space because the row's body is joined straight on. "run" is both a
// boolean and a state here: in "from" and "to" it means the state, in "when" the boolean.
constexpr const char* kTwoStates =
    R"("parameters": {"run": false, "jump": false}, "states": [{"name": "idle"}, {"name": "run"}], )";

// Each row has one fault and must give one problem. A suggestion is offered only for a near name:
// "idel" brings up "idle", while "walk" is too far from "idle" and "run" and gets none. The word
// "any" is accepted only in "from": as a state's name, as the entry and in "to" it is refused.
// "reenter" is tied to it, so even a transition from run to run may not use it.
const MalformedController kMalformedControllers[] = {
    {"unknown key", R"("states": [{"name": "a"}], "entyr": "a"})",
     "/entyr: an AnimationController has no \"entyr\" (did you mean \"entry\"?)"},
    {"parameters a list", R"("parameters": ["run"], "states": [{"name": "a"}]})",
     "/parameters: expected booleans with their defaults {\"run\": false}, found a list of 1"},
    {"parameter default a number", R"("parameters": {"run": 0}, "states": [{"name": "a"}]})",
     "/parameters/run: expected true or false, found 0"},
    {"no states", R"("parameters": {}})",
     ": missing \"states\": a controller needs at least one state"},
    {"empty states", R"("states": []})",
     "/states: expected a list of at least one state, found a list of 0"},
    {"state not an object", R"("states": ["idle"]})",
     "/states/0: expected a state {\"name\": \"idle\", \"clip\": \"animations/...\"}, found "
     "\"idle\""},
    {"state without name", R"("states": [{"clip": null}]})", "/states/0: a state needs a \"name\""},
    {"state name empty", R"("states": [{"name": ""}]})",
     "/states/0/name: expected a state name, found \"\""},
    {"state called any", R"("states": [{"name": "any"}]})",
     "/states/0/name: \"any\" stands for every state in transitions; call this state otherwise"},
    {"two states of one name", R"("states": [{"name": "a"}, {"name": "a"}]})",
     "/states/1/name: a second state named \"a\""},
    {"unknown state key", R"("states": [{"name": "a", "clpi": null}]})",
     "/states/0/clpi: a state has no \"clpi\" (did you mean \"clip\"?)"},
    {"negative speed", R"("states": [{"name": "a", "speed": -1}]})",
     "/states/0/speed: a state's speed cannot be negative, found -1"},
    {"loop not a flag", R"("states": [{"name": "a", "loop": 1}]})",
     "/states/0/loop: expected true or false, found 1"},
    {"clip not a path", R"("states": [{"name": "a", "clip": 3}]})",
     "/states/0/clip: expected a AnimationClip file, found 3"},
    {"unknown entry", R"("states": [{"name": "idle"}], "entry": "idel"})",
     "/entry: no state named \"idel\" (did you mean \"idle\"?)"},
    {"entry any", R"("states": [{"name": "idle"}], "entry": "any"})",
     "/entry: \"any\" can only be a transition's \"from\""},
    {"transitions an object", R"("transitions": {}})",
     "/transitions: expected a list of transitions, found an object", true},
    {"transition not an object", R"("transitions": ["idle"]})",
     "/transitions/0: expected a transition {\"from\": ..., \"to\": ..., \"when\": {...}}, found "
     "\"idle\"",
     true},
    {"transition without from", R"("transitions": [{"to": "run", "when": {"run": true}}]})",
     "/transitions/0: a transition needs a \"from\": a state's name or \"any\"", true},
    {"transition without to", R"("transitions": [{"from": "idle", "when": {"run": true}}]})",
     "/transitions/0: a transition needs a \"to\": a state's name", true},
    {"unknown from state",
     R"("transitions": [{"from": "rn", "to": "idle", "when": {"run": false}}]})",
     "/transitions/0/from: no state named \"rn\" (did you mean \"run\"?)", true},
    {"unknown to state",
     R"("transitions": [{"from": "any", "to": "walk", "when": {"run": true}}]})",
     "/transitions/0/to: no state named \"walk\"", true},
    {"to any", R"("transitions": [{"from": "idle", "to": "any", "when": {"run": true}}]})",
     "/transitions/0/to: \"any\" can only be a transition's \"from\"", true},
    {"unknown boolean", R"("transitions": [{"from": "idle", "to": "run", "when": {"rnu": true}}]})",
     "/transitions/0/when/rnu: no boolean named \"rnu\" (did you mean \"run\"?)", true},
    {"condition not a flag",
     R"("transitions": [{"from": "idle", "to": "run", "when": {"run": "yes"}}]})",
     "/transitions/0/when/run: expected true or false, found \"yes\"", true},
    {"when a list", R"("transitions": [{"from": "idle", "to": "run", "when": ["run"]}]})",
     "/transitions/0/when: expected booleans to hold {\"run\": true}, found a list of 1", true},
    {"no condition", R"("transitions": [{"from": "idle", "to": "run"}]})",
     "/transitions/0: a transition needs booleans in \"when\" or \"exit_time\": true", true},
    {"exit time not a flag", R"("transitions": [{"from": "idle", "to": "run", "exit_time": 1}]})",
     "/transitions/0/exit_time: expected true or false, found 1", true},
    {"reenter from a state",
     R"("transitions": [{"from": "run", "to": "run", "when": {"run": true}, "reenter": true}]})",
     "/transitions/0/reenter: only transitions from \"any\" take \"reenter\"", true},
    {"unknown transition key",
     R"("transitions": [{"from": "idle", "to": "run", "whne": {"run": true}}]})",
     "/transitions/0/whne: a transition has no \"whne\" (did you mean \"when\"?)", true},
};

// Writes each row to its own file, because the library shares assets by path, and checks the whole
// list of problems, so a follow-on message fails the row as well.
TEST_F(ControllerFile, EachMalformedPieceGivesItsExactProblem) {
    int index = 0;
    for (const MalformedController& c : kMalformedControllers) {
        std::string file = "controllers/bad" + std::to_string(index++) + ".json";
        Write(file, std::string("{\"format\": 1, \"type\": \"AnimationController\",\n") +
                        (c.two_states ? kTwoStates : "") + c.body);
        engine::Problems problems;
        EXPECT_EQ(Load(file, problems), nullptr) << c.name;
        EXPECT_THAT(Described(problems), ElementsAre(c.expected)) << c.name;
    }
}

// `count` items made by `item(i)`, comma-separated.
std::string Listed(int count, const std::function<std::string(int)>& item) {
    std::string list;
    // The comma goes before each item but the first, so three items give "a, b, c" with no
    // trailing comma, which JSON does not allow, and a count of 0 gives an empty text.
    for (int i = 0; i < count; ++i)
        list += (i ? ", " : "") + item(i);
    return list;
}

// Clip and controller files share their limits: each list past its limit is
// refused where it is, before its items are read.
TEST_F(ControllerFile, AnimationListsPastTheirLimitsAreRefused) {
    auto number = [](int i) { return std::to_string(i); };
    // Each list is one item past its limit: 257 for 256, 4097 for 4096, 1025 for 1024. The items
    // themselves are valid, with different paths P0 to P256, rising key times and different state
    // names, so that the count is the only fault.
    const struct {
        const char* name;
        std::string file;
        std::string body;
        const char* expected;
    } cases[] = {
        {"257 tracks", "clips/tracks.json",
         R"("type": "AnimationClip", "tracks": [)" +
             Listed(
                 257,
                 [&](int i) { return R"({"path": "P)" + number(i) + R"(", "scale": [[0, 1]]})"; }) +
             "]}",
         "/tracks: a clip has at most 256 tracks, found 257"},
        {"4097 keys", "clips/keys.json",
         R"("type": "AnimationClip", "tracks": [{"path": "", "scale": [)" +
             Listed(4097, [&](int i) { return "[" + number(i) + ", 1]"; }) + "]}]}",
         "/tracks/0/scale: a track has at most 4096 keys of one kind, found 4097"},
        {"257 events", "clips/events.json",
         R"("type": "AnimationClip", "events": [)" +
             Listed(
                 257,
                 [&](int i) { return R"({"time": )" + number(i) + R"(, "operation": "Shoot"})"; }) +
             "]}",
         "/events: a clip has at most 256 events, found 257"},
        {"257 booleans", "controllers/booleans.json",
         R"("type": "AnimationController", "states": [{"name": "idle"}], "parameters": {)" +
             Listed(257, [&](int i) { return R"("b)" + number(i) + R"(": false)"; }) + "}}",
         "/parameters: a controller has at most 256 booleans, found 257"},
        {"257 states", "controllers/states.json",
         R"("type": "AnimationController", "states": [)" +
             Listed(257, [&](int i) { return R"({"name": "s)" + number(i) + R"("})"; }) + "]}",
         "/states: a controller has at most 256 states, found 257"},
        {"1025 transitions", "controllers/transitions.json",
         R"("type": "AnimationController", "parameters": {"go": true}, "states": [{"name": "a"}],
            "transitions": [)" +
             Listed(1025,
                    [](int) { return R"({"from": "any", "to": "a", "when": {"go": true}})"; }) +
             "]}",
         "/transitions: a controller has at most 1024 transitions, found 1025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file, "{\"format\": 1, " + c.body);
        engine::Problems problems;
        bool clip = c.file.starts_with("clips/");
        // The two branches give pointers to unrelated classes, so one is cast to const void* to
        // give the conditional a common type. The loaded asset is dropped right after, which is
        // fine as the pointer is only compared with null.
        EXPECT_EQ(clip ? static_cast<const void*>(
                             content_->LoadAsset<engine::AnimationClip>(c.file, problems).get())
                       : content_->LoadAsset<AnimationController>(c.file, problems).get(),
                  nullptr);
        EXPECT_THAT(Described(problems), ElementsAre(c.expected));
    }
}

// Two ways for a clip to fail: broken.json exists with a bad length, missing.json is not written
// at all. Together they must leave the controller null, though its own JSON is well formed.
TEST_F(ControllerFile, ABrokenClipFailsTheControllerWithBothFilesNamed) {
    Write("clips/broken.json", R"({"format": 1, "type": "AnimationClip", "length": "long"})");
    Write("controllers/uses_broken.json", R"({"format": 1, "type": "AnimationController",
        "states": [{"name": "a", "clip": "clips/broken.json"},
                   {"name": "b", "clip": "clips/missing.json"}]})");
    engine::Problems problems;
    EXPECT_EQ(Load("controllers/uses_broken.json", problems), nullptr);
    // The problems come from three files, so the file name has to be part of the compared text;
    // filename() drops the folder to keep it independent of where the test writes.
    std::vector<std::string> shown;
    for (const engine::Problem& problem : problems.List())
        shown.push_back(std::filesystem::path(problem.file).filename().string() + " " +
                        problem.pointer + ": " + problem.message);
    // The order is part of the check: the clip's own problem comes first, then the state that
    // asked for it. The second state is still tried after the first has failed. For missing.json
    // the pointer is empty, which gives "missing.json : ", and the rest of the message is left
    // open.
    EXPECT_THAT(shown, ElementsAre("broken.json /length: expected a number, found \"long\"",
                                   "uses_broken.json /states/0/clip: the asset "
                                   "\"clips/broken.json\" could not be loaded",
                                   testing::StartsWith("missing.json : "),
                                   "uses_broken.json /states/1/clip: the asset "
                                   "\"clips/missing.json\" could not be loaded"));
}

}  // namespace
}  // namespace animation_test
