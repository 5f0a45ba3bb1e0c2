// Reading AnimationClip files: every part of a well-formed file, the defaults,
// and one precise problem for each kind of malformed piece.

#include <glm/gtc/epsilon.hpp>

#include "animation_fixture.hpp"

namespace animation_test {
namespace {

using engine::AnimationClip;
using testing::ElementsAre;

// Tests here write a JSON file with Write and load it back by the same relative path. A null
// result means the file was refused; the reasons are then in the engine::Problems the test passed
// in.
class ClipFile : public AnimationTest {
  protected:
    std::shared_ptr<const AnimationClip> Load(const std::string& relative,
                                              engine::Problems& problems) {
        return content_->LoadAsset<AnimationClip>(relative, problems);
    }
};

bool Near(engine::Vec3 a, engine::Vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-5f));
}

// Tracks keep the order of the file, so Tracks[0] to Tracks[3] below match the four written
// tracks, while events are sorted by time. Adding a track in the middle of the JSON shifts the
// later indices.
TEST_F(ClipFile, ReadsTracksKeysAndEventsOfAWellFormedClip) {
    // The first track mixes both spellings of a rotation, Euler angles and a quaternion object,
    // and both spellings of a scale, one number and a list. Its last scale key sits at 1.5 s,
    // exactly the clip's length, which is allowed: only a key beyond the length is refused.
    Write("clips/wave.json", R"({
        "format": 1, "type": "AnimationClip", "name": "Wave", "length": 1.5, "loop": true,
        "tracks": [
          {"path": "Body/LeftArm",
           "position": [[0, [0, 1, 0]], [0.5, [0, 2, 0]]],
           "rotation": [[0, [90, 0, 0]], [1, {"quaternion": [0, 0, 0, 1]}]],
           "scale": [[0, 2], [1.5, [1, 3, 1]]]},
          {"path": ".", "active": [[0, true], [1, false]]},
          {"path": "./Body/Head", "position": [[0.25, [1, 1, 1]]]},
          {"path": "Body/Arm..2", "scale": [[0, 1]]}
        ],
        "events": [{"time": 1.0, "operation": "Shoot"},
                   {"time": 0.5, "operation": "Mark", "argument": "first"},
                   {"time": 0.5, "operation": "Mark", "argument": "second"}]})");
    engine::Problems problems;
    auto clip = Load("clips/wave.json", problems);
    ASSERT_TRUE(clip) << testing::PrintToString(problems.Formatted());
    EXPECT_EQ(clip->Name, "Wave");
    EXPECT_FLOAT_EQ(clip->Length, 1.5f);
    EXPECT_TRUE(clip->Loop);
    ASSERT_EQ(clip->Tracks.size(), 4u);
    EXPECT_EQ(clip->Tracks[3].Path, "Body/Arm..2");  // two dots in a name climb nowhere
    const engine::AnimationTrack& arm = clip->Tracks[0];
    EXPECT_EQ(arm.Path, "Body/LeftArm");
    ASSERT_EQ(arm.Position.size(), 2u);
    EXPECT_FLOAT_EQ(arm.Position[1].Time, 0.5f);
    EXPECT_TRUE(Near(arm.Position[1].Value, {0, 2, 0}));
    ASSERT_EQ(arm.Rotation.size(), 2u);
    EXPECT_LT(engine::AngleBetween(arm.Rotation[0].Value, engine::FromEuler({90, 0, 0})), 1e-3f);
    // The list is x, y, z, w, so [0, 0, 0, 1] is no turn at all. Read with w first, it would be a
    // half turn about z and fail here.
    EXPECT_LT(engine::AngleBetween(arm.Rotation[1].Value, engine::kIdentity), 1e-3f);
    ASSERT_EQ(arm.Scale.size(), 2u);
    EXPECT_TRUE(Near(arm.Scale[0].Value, {2, 2, 2}));  // one number is a uniform scale
    EXPECT_TRUE(Near(arm.Scale[1].Value, {1, 3, 1}));
    // "." and "./Body/Head" are the same parts as "" and "Body/Head".
    EXPECT_EQ(clip->Tracks[1].Path, "");
    ASSERT_EQ(clip->Tracks[1].Active.size(), 2u);
    EXPECT_FALSE(clip->Tracks[1].Active[1].Value);
    EXPECT_EQ(clip->Tracks[2].Path, "Body/Head");
    // Events by time; equal times keep their written order.
    ASSERT_EQ(clip->Events.size(), 3u);
    // The file lists the event at 1.0 s first and then two at 0.5 s. Sorting by time puts both
    // Marks ahead of Shoot, and only a stable order leaves "first" before "second".
    EXPECT_EQ(clip->Events[0].Argument, engine::Json("first"));
    EXPECT_EQ(clip->Events[1].Argument, engine::Json("second"));
    EXPECT_EQ(clip->Events[2].Operation, "Shoot");
    // Shoot has no "argument" in the file, and that reads as a JSON null, not as an empty string.
    EXPECT_TRUE(clip->Events[2].Argument.is_null());
}

TEST_F(ClipFile, NameDefaultsToTheFileAndLengthToTheLastKeyOrEvent) {
    struct Case {
        const char* body;
        float length;
    };
    // The last key at 0.75 s gives the first length. In the second case the event at 2 s lies
    // beyond the key at 0.25 s, so the event decides. With neither keys nor events the length is
    // 0, which is valid as long as the clip does not loop.
    const Case cases[] = {
        {R"("tracks": [{"path": "", "position": [[0, [0, 0, 0]], [0.75, [1, 0, 0]]]}])", 0.75f},
        {R"("tracks": [{"path": "", "active": [[0.25, false]]}], "events": [{"time": 2, "operation": "Shoot"}])",
         2.0f},
        {R"("events": [])", 0.0f},
    };
    // Gives the files the names stem0, stem1 and stem2. The names must differ because the library
    // shares an asset between loads of one path.
    int index = 0;
    for (const Case& c : cases) {
        std::string file = "clips/stem" + std::to_string(index++) + ".json";
        Write(file, std::string(R"({"format": 1, "type": "AnimationClip", )") + c.body + "}");
        engine::Problems problems;
        auto clip = Load(file, problems);
        ASSERT_TRUE(clip) << c.body << testing::PrintToString(problems.Formatted());
        EXPECT_EQ(clip->Name, std::filesystem::path(file).stem().string());
        EXPECT_FLOAT_EQ(clip->Length, c.length) << c.body;
        EXPECT_FALSE(clip->Loop);
    }
}

struct MalformedClip {
    const char* name;
    // Unlike Case::body above, this text brings its own closing brace. It follows a comma in the
    // header, so it has to begin with a member.
    const char* body;      // the file after {"format": 1, "type": "AnimationClip",
    // Compared as a whole, so a change to the loader's wording, quoting or number format has to be
    // repeated here. The pointer gives the place in the file: /tracks/0/scale/1/0 is the time of
    // the second scale key of the first track.
    const char* expected;  // "pointer: message"
};

// Each row may cause only one problem, so the rest of its body has to be valid. Looping without a
// length is reported at /loop, but at /length once a length is written. Paths are compared after a
// leading "./" is dropped, so "./Body" repeats "Body". In "./Body/../../Route", Body goes down one
// level, the first ".." returns to the animated object and the second leaves it, so the path is
// refused although it ends in a name. Key times must rise strictly: 0.5 after 0.5 is an error.
const MalformedClip kMalformedClips[] = {
    {"unknown key", R"("lenght": 1})",
     "/lenght: an AnimationClip has no \"lenght\" (did you mean \"length\"?)"},
    {"empty name", R"("name": ""})",
     "/name: a clip's name cannot be empty; leave it out to use the file name"},
    {"name not a string", R"("name": 3})", "/name: expected a string, found 3"},
    {"length not a number", R"("length": "long"})", "/length: expected a number, found \"long\""},
    {"negative length", R"("length": -1})",
     "/length: a clip's length cannot be negative, found -1"},
    {"loop not a flag", R"("loop": "yes"})", "/loop: expected true or false, found \"yes\""},
    {"looping without length", R"("loop": true})",
     "/loop: a looping clip needs a length of at least 0.01 s, found 0 s"},
    {"looping faster than 100 times a second", R"("loop": true, "length": 0.005})",
     "/length: a looping clip needs a length of at least 0.01 s, found 0.005 s"},
    {"looping with zero length", R"("loop": true, "length": 0})",
     "/length: a looping clip needs a length of at least 0.01 s, found 0 s"},
    {"tracks not a list", R"("tracks": {}})",
     "/tracks: expected a list of tracks, found an object"},
    {"track not an object", R"("tracks": [3]})",
     "/tracks/0: expected a track {\"path\": \"Body/Head\", \"rotation\": [...]}, found 3"},
    {"track without path", R"("tracks": [{"position": [[0, [0, 0, 0]]]}]})",
     "/tracks/0: a track needs a \"path\" (\"\" for the animated object itself)"},
    {"absolute path", R"("tracks": [{"path": "/Body/Head", "position": [[0, [0, 0, 0]]]}]})",
     "/tracks/0/path: track paths are relative to the animated object: write \"Body/Head\", not "
     "\"/Body/Head\""},
    {"path climbing out of the object",
     R"("tracks": [{"path": "../../..", "position": [[0, [0, 0, 0]]]}]})",
     "/tracks/0/path: track paths stay inside the animated object: \"../../..\" climbs out of it "
     "with \"..\""},
    {"path climbing out halfway",
     R"("tracks": [{"path": "./Body/../../Route", "active": [[0, false]]}]})",
     "/tracks/0/path: track paths stay inside the animated object: \"Body/../../Route\" climbs out "
     "of it with \"..\""},
    {"second track for a part",
     R"("tracks": [{"path": "Body", "position": [[0, [0, 0, 0]]]}, {"path": "./Body", "scale": [[0, 1]]}]})",
     "/tracks/1/path: a second track for \"Body\" (the first is /tracks/0): merge their keys"},
    {"unknown track key", R"("tracks": [{"path": "Body", "positon": [[0, [0, 0, 0]]]}]})",
     "/tracks/0/positon: a track has no \"positon\" (did you mean \"position\"?)"},
    {"track without keys", R"("tracks": [{"path": "Body"}]})",
     "/tracks/0: a track needs keys: \"position\", \"rotation\", \"scale\" or \"active\""},
    {"keys not a list", R"("tracks": [{"path": "Body", "rotation": 90}]})",
     "/tracks/0/rotation: expected a list of keys [time, rotation], found 90"},
    {"keys an object", R"("tracks": [{"path": "Body", "position": {"0": [0, 0, 0]}}]})",
     "/tracks/0/position: expected a list of keys [time, [x, y, z]], found an object"},
    {"key without value", R"("tracks": [{"path": "Body", "position": [[0]]}]})",
     "/tracks/0/position/0: expected a key [time, [x, y, z]], found a list of 1"},
    {"key time not a number", R"("tracks": [{"path": "Body", "scale": [["0", 1]]}]})",
     "/tracks/0/scale/0/0: expected a number, found \"0\""},
    {"negative key time", R"("tracks": [{"path": "Body", "scale": [[-0.5, 1]]}]})",
     "/tracks/0/scale/0/0: a time cannot be negative, found -0.5"},
    {"key times not increasing",
     R"("tracks": [{"path": "Body", "active": [[0.5, true], [0.5, false]]}]})",
     "/tracks/0/active/1/0: key times must increase: 0.5 follows 0.5"},
    {"key past the length",
     R"("length": 1, "tracks": [{"path": "Body", "scale": [[0, 1], [1.5, 2]]}]})",
     "/tracks/0/scale/1/0: the key at 1.5 s is past the clip's length 1 s"},
    {"position of two numbers", R"("tracks": [{"path": "Body", "position": [[0, [1, 2]]]}]})",
     "/tracks/0/position/0/1: expected [x, y, z], found a list of 2"},
    {"rotation quaternion of three",
     R"("tracks": [{"path": "Body", "rotation": [[0, {"quaternion": [0, 0, 1]}]]}]})",
     "/tracks/0/rotation/0/1/quaternion: expected [x, y, z, w], found a list of 3"},
    {"scale a word", R"("tracks": [{"path": "Body", "scale": [[0, "big"]]}]})",
     "/tracks/0/scale/0/1: expected [x, y, z], found \"big\""},
    {"active a number", R"("tracks": [{"path": "Body", "active": [[0, 1]]}]})",
     "/tracks/0/active/0/1: expected true or false, found 1"},
    {"events not a list", R"("events": "Shoot"})",
     "/events: expected a list of events, found \"Shoot\""},
    {"event not an object", R"("events": [0.5]})",
     "/events/0: expected an event {\"time\": seconds, \"operation\": \"Name\"}, found 0.5"},
    {"event without time", R"("events": [{"operation": "Shoot"}]})",
     "/events/0: an event needs a \"time\" in seconds"},
    {"event without operation", R"("events": [{"time": 0}]})",
     "/events/0: an event needs an \"operation\": the name of an operation of the animated "
     "object's components"},
    {"event with empty operation", R"("events": [{"time": 0, "operation": ""}]})",
     "/events/0/operation: expected an operation name, found \"\""},
    {"event past the length", R"("length": 0.5, "events": [{"time": 0.75, "operation": "Shoot"}]})",
     "/events/0/time: the event at 0.75 s is past the clip's length 0.5 s"},
    {"unknown event key", R"("events": [{"time": 0, "operation": "Shoot", "argumnet": 1}]})",
     "/events/0/argumnet: an event has no \"argumnet\" (did you mean \"argument\"?)"},
};

// Expectations, not assertions, so one failing row does not keep the later ones from being
// checked; c.name tells which row it was.
TEST_F(ClipFile, EachMalformedPieceGivesItsExactProblem) {
    int index = 0;
    for (const MalformedClip& c : kMalformedClips) {
        std::string file = "clips/bad" + std::to_string(index++) + ".json";
        Write(file, std::string("{\"format\": 1, \"type\": \"AnimationClip\",\n") + c.body);
        engine::Problems problems;
        EXPECT_EQ(Load(file, problems), nullptr) << c.name;
        // ElementsAre with one entry demands exactly one problem: a second message caused by the
        // same fault fails the row too.
        EXPECT_THAT(Described(problems), ElementsAre(c.expected)) << c.name;
        for (const engine::Problem& problem : problems.List())
            EXPECT_EQ(problem.file, content_->DisplayName(file)) << c.name;
    }
}

// One load must find three faults in two lists: reading does not stop at the first bad key, and a
// bad track does not keep the events from being read.
TEST_F(ClipFile, EveryProblemOfOneFileIsReported) {
    Write("clips/many.json", R"({"format": 1, "type": "AnimationClip", "length": 1,
        "tracks": [{"path": "Body", "position": [[0, [0, 0]], [2, [0, 0, 0]]]}],
        "events": [{"time": -1, "operation": "Shoot"}]})");
    engine::Problems problems;
    EXPECT_EQ(Load("clips/many.json", problems), nullptr);
    // The order counts as well: keys in the order of their list, then the events. The late key
    // gives no complaint about its value, and the negative time gives just one.
    EXPECT_THAT(Described(problems),
                ElementsAre("/tracks/0/position/0/1: expected [x, y, z], found a list of 2",
                            "/tracks/0/position/1/0: the key at 2 s is past the clip's length 1 s",
                            "/events/0/time: a time cannot be negative, found -1"));
}

}  // namespace
}  // namespace animation_test
