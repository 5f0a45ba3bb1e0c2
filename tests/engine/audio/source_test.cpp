// Audio sources on the null backend: what plays, for how long, what is recorded.
// The fixture's clock makes every frame 1/60 s of real time.

#include <gmock/gmock.h>

#include "audio_fixture.hpp"
#include "engine/data/operations.hpp"

namespace audio_test {
namespace {

using engine::AudioSource;
using engine::ClipRef;
using engine::VoiceId;

// The source tests build on this fixture: they create sources with the helpers inherited from
// AudioTest, advance the world with Step, and read what happened from Recorder(). Only a Step
// moves the clock, so calls, field changes and checks with no Step between them fall at the same
// moment.
class SourceTest : public AudioTest {
  protected:
    SourceTest() { Step(1); }  // the clock has started; time reads 0

    // Real time, not scaled game time: durations measured with it stay comparable when a test sets
    // the time scale to 0.1 or to 0.
    double Now() { return World().GetTime().RealNow(); }
    // Steps until `source` stops playing (or `limit` seconds pass); the real time it was last
    // heard.
    double RunUntilSilent(AudioSource& source, double limit = 10.0) {
        double start = Now();
        // The limit ends the loop for a source that does not fall silent; the result is then about
        // `limit`, so the caller's comparison fails instead of the run hanging. One-shots count as
        // playing here too, so silence means that the main clip and the shots have all ended.
        while (source.IsPlaying() && Now() - start < limit)
            Step(1);
        // The clock moves in whole frames, so the result is the remaining length rounded up to a
        // frame. Callers therefore allow at least one kFrame of slack.
        return Now() - start;
    }
    engine::PlayRecord LastPlay() {
        // An ASSERT can only be used in a function returning void, so an empty list is reported
        // with EXPECT and the function goes on to return a value.
        EXPECT_FALSE(Recorder().Plays().empty());
        // Calling back() on an empty vector is undefined, so a default record stands in and the
        // test fails on its expectations rather than crashing.
        return Recorder().Plays().empty() ? engine::PlayRecord{} : Recorder().Plays().back();
    }
};

// One step of the fixture's clock, used as the tolerance wherever a sound can end or a field can
// take effect partway between two checks.
constexpr double kFrame = 1.0 / 60.0;

// One row of the duration table. The expected time is clip_seconds / min(pitch, 8); time_scale is
// set for the run but has no part in the result.
struct DurationCase {
    double clip_seconds;
    float pitch;
    float time_scale;
    // For example, 0.8 s at pitch 16 is held to pitch 8 and gives 0.8 / 8 = 0.1 s, not 0.05 s.
    double heard_seconds;
};

TEST_F(SourceTest, ASoundPlaysForItsLengthOverItsPitchInRealTime) {
    const DurationCase cases[] = {
        {0.5, 1.0f, 1.0f, 0.5},  {0.5, 2.0f, 1.0f, 0.25}, {0.5, 0.5f, 1.0f, 1.0},
        {1.0, 0.25f, 1.0f, 4.0}, {0.8, 16.0f, 1.0f, 0.1},  // pitch stops at 8
        {0.5, 1.0f, 0.1f, 0.5},                            // slow motion does not stretch sounds
        {0.5, 1.0f, 0.0f, 0.5},                            // neither does a paused game
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.clip_seconds) + " s at pitch " + std::to_string(c.pitch) +
                     ", time scale " + std::to_string(c.time_scale));
        // Set for each row, including those at 1, so that a slow or paused world does not carry
        // over into the next row.
        World().GetTime().SetTimeScale(c.time_scale);
        AudioSource* source = Source("Speaker", Tone(440, c.clip_seconds));
        // Pitch is set before Play, so the sound starts with it. A change made after Play would
        // arrive a frame late and shift the measured time.
        source->Pitch = c.pitch;
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        double heard = RunUntilSilent(*source);
        // The sound may not be cut short, and it may run over by less than one frame. The 1e-9
        // absorbs rounding in the summed frame times, which could otherwise put an exact match
        // just under the bound.
        EXPECT_GE(heard, c.heard_seconds - 1e-9);
        EXPECT_LT(heard, c.heard_seconds + kFrame + 1e-9);
        // The object goes before the next row creates another "Speaker", and the step gives the
        // world a frame to complete the removal.
        engine::Destroy(&source->GetObject());
        Step(1);
    }
}

TEST_F(SourceTest, APitchChangeCountsFromTheFrameItReachesTheSound) {
    AudioSource* source = Source("Speaker", Tone(440, 1.0));
    source->Play();
    Step(30);  // 0.5 s played at pitch 1
    source->Pitch = 2.0f;
    // Pushed at this frame's end, a frame later; the remaining half plays twice as fast.
    double heard = 0.5 + RunUntilSilent(*source);
    // With the numbers: 0.5 s at pitch 1, one more frame (0.0167 s) still at pitch 1, then the
    // last 0.4833 s at double speed in 0.2417 s, about 0.758 s in all.
    EXPECT_NEAR(heard, 0.5 + kFrame + (0.5 - kFrame) / 2.0, kFrame);
}

TEST_F(SourceTest, PitchZeroHoldsTheSoundSilentUntilItRises) {
    AudioSource* held = Source("Held", Tone(440, 0.5));
    held->Pitch = 0.0f;
    held->Play();
    // Ten seconds, twenty times the clip's length: a held sound must neither advance nor time out.
    // It still counts as playing, so its voice stays valid for the checks below.
    Step(600);
    VoiceId voice = held->MainVoice();
    EXPECT_TRUE(held->IsPlaying());
    EXPECT_EQ(Recorder().PositionSeconds(voice), 0.0);
    EXPECT_EQ(Recorder().HeardGain(voice), 0.0f);
    held->Pitch = 1.0f;
    // Two frames of slack: one because the new pitch arrives at the end of the next frame, one
    // because the end is only noticed on a whole frame.
    EXPECT_NEAR(RunUntilSilent(*held), 0.5, 2 * kFrame);

    AudioSource* paused = Source("Paused", Tone(440, 0.5));
    paused->Play();
    Step(12);  // 0.2 s in
    // Pitch 0 also takes effect a frame late, so the sound halts near 0.217 s rather than at 0.2
    // s. The five seconds that follow must not move it any further.
    paused->Pitch = 0.0f;
    Step(300);
    EXPECT_NEAR(Recorder().PositionSeconds(paused->MainVoice()), 0.2, 2 * kFrame);
    paused->Pitch = 1.0f;
    // Of the 0.5 s, about 0.283 s is left after the halt, plus the frame before pitch 1 arrives:
    // close to the 0.3 s expected.
    EXPECT_NEAR(RunUntilSilent(*paused), 0.3, 2 * kFrame);
}

TEST_F(SourceTest, PlayRestartsTheMainClipAndLeavesOneShotsPlaying) {
    ClipRef music = Tone(220, 1.0);
    ClipRef shot = Tone(880, 1.0);
    AudioSource* source = Source("Gun", music);
    // The shot is played first, which fixes the order of the records checked at the end: shot,
    // music, music.
    source->PlayOneShot(shot);
    source->Play();
    Step(30);
    VoiceId first = source->MainVoice();
    EXPECT_NEAR(Recorder().PositionSeconds(first), 0.5, 1e-9);
    // No Step follows this call before the checks, so the restart has to be immediate: the old
    // voice is silent and the main clip has a new voice at position 0, while the shot keeps its
    // 0.5 s of progress.
    source->Play();
    VoiceId second = source->MainVoice();
    EXPECT_NE(second, first);
    EXPECT_FALSE(Recorder().IsPlaying(first));
    EXPECT_EQ(Recorder().PositionSeconds(second), 0.0);
    // ASSERT rather than EXPECT, because the next line indexes the list.
    ASSERT_EQ(source->OneShotVoices().size(), 1u);
    EXPECT_NEAR(Recorder().PositionSeconds(source->OneShotVoices()[0]), 0.5, 1e-9);

    // The shot has now had 61 frames, just over its 1 s. The restarted clip has had 31 and so has
    // 0.5 s less one frame left, which is the time expected below.
    Step(31);  // the one-shot has ended; the restarted clip plays on
    EXPECT_TRUE(source->OneShotVoices().empty());
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(RunUntilSilent(*source), 0.5 - kFrame, kFrame);

    const auto& plays = Recorder().Plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].clip, shot);
    EXPECT_TRUE(plays[0].one_shot);
    EXPECT_EQ(plays[1].clip, music);
    EXPECT_FALSE(plays[1].one_shot);
    EXPECT_EQ(plays[2].clip, music);
    // The restart is a new record with its own time, 30 frames after the first play, and not an
    // update of the earlier record.
    EXPECT_NEAR(plays[2].real_time - plays[1].real_time, 0.5, 1e-9);
    EXPECT_EQ(plays[2].source, "/Gun");
}

// A record names the source as it is named when it plays: renamed or moved
// under another object, it plays under its new path.
TEST_F(SourceTest, RecordsNameTheSourceByItsPathWhenItPlays) {
    ClipRef shot = Tone(880, 0.1);
    AudioSource* source = Source("Gun", shot);
    // The three plays happen with no Step between them, so the path must be read at each call; a
    // path stored when the source was created or refreshed once a frame would give "/Gun" every
    // time.
    source->PlayOneShot(shot);
    source->GetObject().SetName("Rifle");
    source->PlayOneShot(shot);
    source->GetObject().SetParent(Make("Hand"));
    source->PlayOneShot(shot);
    const auto& plays = Recorder().Plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].source, "/Gun");
    EXPECT_EQ(plays[1].source, "/Rifle");
    EXPECT_EQ(plays[2].source, "/Hand/Rifle");
}

TEST_F(SourceTest, OneShotsOverlapEachOtherAndEndOneByOne) {
    // The source has no clip, so everything heard here comes from one-shots and the main voice
    // must stay kNoVoice.
    AudioSource* source = Source("Rifle");
    source->Loop = true;  // looping is for the main clip only
    ClipRef shot = Tone(660, 0.5);
    // The shots start at 0, 0.1 and 0.2 s, and the loop ends at 0.3 s. Each lasts 0.5 s, so all
    // three still sound at that point.
    for (int i = 0; i < 3; ++i) {
        source->PlayOneShot(shot, 0.5f);
        Step(6);  // 0.1 s apart
    }
    EXPECT_EQ(Recorder().PlayingCount(), 3u);
    EXPECT_EQ(source->OneShotVoices().size(), 3u);
    EXPECT_EQ(source->MainVoice(), engine::kNoVoice);
    Step(15);  // 0.55 s since the first
    EXPECT_EQ(source->OneShotVoices().size(), 2u);
    // At 0.55 s the first shot is over; the others end at 0.6 and 0.7 s, which leaves 0.15 s until
    // the source is silent.
    EXPECT_NEAR(RunUntilSilent(*source), 0.15, kFrame);
    // The list is read a frame after IsPlaying turns false, so the test does not demand that both
    // change in the same frame.
    Step(1);
    EXPECT_TRUE(source->OneShotVoices().empty());
    for (const engine::PlayRecord& play : Recorder().Plays()) {
        EXPECT_TRUE(play.one_shot);
        // The source's Loop is true, yet the record of a one-shot must say false.
        EXPECT_FALSE(play.loop);
        EXPECT_FLOAT_EQ(play.volume, 0.5f);
    }
}

TEST_F(SourceTest, StopEndsTheMainClipAndEveryOneShot) {
    AudioSource* source = Source("Speaker", Tone(440, 2.0));
    source->Play();
    source->PlayOneShot(Tone(330, 2.0));
    source->PlayOneShot(Tone(550, 2.0));
    EXPECT_EQ(Recorder().PlayingCount(), 3u);
    // Stop acts at once: the checks below run without a Step. The clips last 2 s, so none of them
    // can have ended by itself.
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(Recorder().PlayingCount(), 0u);
    EXPECT_EQ(source->MainVoice(), engine::kNoVoice);
    EXPECT_TRUE(source->OneShotVoices().empty());
}

TEST_F(SourceTest, FieldsReachWhatPlaysAtTheEndOfTheFrame) {
    AudioSource* source = Make("Speaker")->AddComponent<AudioSource>();
    source->Clip = Tone(440, 2.0);
    source->Volume = 0.8f;
    source->Play();
    source->PlayOneShot(Tone(330, 2.0), 0.5f);
    VoiceId main = source->MainVoice();
    VoiceId shot = source->OneShotVoices()[0];
    // A voice starts with the fields as they are at the call, with no frame in between. A
    // one-shot's gain is the source's Volume times its own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(Recorder().Params(main)->gain, 0.8f);
    EXPECT_FLOAT_EQ(Recorder().Params(shot)->gain, 0.4f);

    source->Volume = 0.5f;
    source->Pitch = 1.5f;
    source->Loop = true;
    EXPECT_FLOAT_EQ(Recorder().Params(main)->gain, 0.8f);  // not before the frame ends
    Step(1);
    EXPECT_FLOAT_EQ(Recorder().Params(main)->gain, 0.5f);
    EXPECT_FLOAT_EQ(Recorder().Params(main)->pitch, 1.5f);
    EXPECT_TRUE(Recorder().Params(main)->loop);
    // The shot keeps its own scale when Volume changes, so the new gain is 0.5 * 0.5 = 0.25. Loop,
    // by contrast, does not pass on to it.
    EXPECT_FLOAT_EQ(Recorder().Params(shot)->gain, 0.25f);
    EXPECT_FALSE(Recorder().Params(shot)->loop);

    source->Volume = 3.0f;  // out of range: clamped, never louder than full
    source->Pitch = -1.0f;
    Step(1);
    EXPECT_FLOAT_EQ(Recorder().Params(main)->gain, 1.0f);
    // A negative pitch is clamped to 0, the value that holds a sound in place, rather than playing
    // it backwards.
    EXPECT_FLOAT_EQ(Recorder().Params(main)->pitch, 0.0f);
}

TEST_F(SourceTest, ALoopingClipRepeatsUntilItsLoopEndsOrItIsStopped) {
    AudioSource* source = Source("Engine", Tone(100, 0.5));
    source->Loop = true;
    source->Play();
    Step(171);  // 2.85 s: the sixth pass
    EXPECT_TRUE(source->IsPlaying());
    // Five full passes take 2.5 s, so 2.85 s is 0.35 s into the sixth; the position is counted
    // within the pass, not from the first Play.
    EXPECT_NEAR(Recorder().PositionSeconds(source->MainVoice()), 0.35, 1e-6);
    Step(6);
    EXPECT_NEAR(Recorder().PositionSeconds(source->MainVoice()), 0.45, 1e-6);
    // The pass has 0.05 s left, three frames, which is enough for the change to arrive at the end
    // of the next frame, before the clip would wrap again.
    source->Loop = false;  // finishes the pass it is in
    EXPECT_NEAR(RunUntilSilent(*source), 0.05, kFrame);
}

TEST_F(SourceTest, PlayOnEnableStartsTheClipEachTimeTheSourceIsEnabled) {
    for (bool play_on_enable : {true, false}) {
        SCOPED_TRACE(play_on_enable);
        AudioSource* source = Source("Alarm", Tone(440, 1.0));
        source->PlayOnEnable = play_on_enable;
        EXPECT_FALSE(source->IsPlaying());  // the clip came after the component was enabled
        // Both ways of becoming enabled are tried: through the object's active state, then through
        // the component's own flag. Each starts the clip at once, without a Step, and only when
        // PlayOnEnable is set.
        source->GetObject().SetActive(false);
        source->GetObject().SetActive(true);
        EXPECT_EQ(source->IsPlaying(), play_on_enable);
        source->SetEnabled(false);
        source->SetEnabled(true);
        EXPECT_EQ(source->IsPlaying(), play_on_enable);
        engine::Destroy(&source->GetObject());
        Step(1);
    }
}

TEST_F(SourceTest, LosingItsPlaceInTheWorldStopsEverythingASourcePlays) {
    struct Case {
        std::string what;
        // The act gets both the source and its parent, since some cases work on the source or its
        // object and others reach it only from above.
        std::function<void(AudioSource&, engine::Object& parent)> act;
    };
    const Case cases[] = {
        {"disabled", [](AudioSource& s, engine::Object&) { s.SetEnabled(false); }},
        {"object deactivated",
         [](AudioSource& s, engine::Object&) { s.GetObject().SetActive(false); }},
        {"parent deactivated", [](AudioSource&, engine::Object& p) { p.SetActive(false); }},
        {"destroyed", [](AudioSource& s, engine::Object&) { engine::Destroy(&s); }},
        {"object destroyed", [](AudioSource&, engine::Object& p) { engine::Destroy(&p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Object* parent = Make("Parent");
        // A Ref can be tested after its object is gone, which the raw pointer cannot. The last
        // case destroys the parent itself, so the clean-up below has to ask first.
        engine::Ref<engine::Object> parent_ref = parent;
        auto* source = Make("Speaker", parent)->AddComponent<AudioSource>();
        // Five-second clips cannot run out during the single step, so silence can only come from
        // the act.
        source->Clip = Tone(440, 5.0);
        source->Play();
        source->PlayOneShot(Tone(220, 5.0));
        ASSERT_EQ(Recorder().PlayingCount(), 2u);
        c.act(*source, *parent);
        // The check comes after a frame, so it also holds for an act whose effect waits until the
        // frame ends.
        Step(1);
        EXPECT_EQ(Recorder().PlayingCount(), 0u);
        if (parent_ref) engine::Destroy(parent_ref.Get());
        Step(1);
    }
}

TEST_F(SourceTest, PlayingIsRefusedWithAWarningWhenItCannotHappen) {
    AudioSource* source = Source("Speaker");
    source->Play();  // no clip
    source->PlayOneShot(nullptr);
    // With a clip in place, being disabled is the only reason left for the next two refusals.
    source->Clip = Tone(440, 1.0);
    source->SetEnabled(false);
    source->Play();
    source->PlayOneShot(source->Clip);
    EXPECT_TRUE(Recorder().Plays().empty());
    // ElementsAre demands these lines in this order and no others: one warning for each refused
    // call, naming the method and the source's path.
    EXPECT_THAT(LogLines(),
                testing::ElementsAre(
                    "AudioSource on \"/Speaker\" has no Clip to play",
                    "PlayOneShot on \"/Speaker\" was given no clip",
                    "Play on \"/Speaker\": an AudioSource plays only while enabled on an active "
                    "object",
                    "PlayOneShot on \"/Speaker\": an AudioSource plays only while enabled on an "
                    "active object"));
}

TEST_F(SourceTest, CopiesOfASourceKeepItsFieldsButNotWhatItPlays) {
    auto tmpl = World().CreateTemplate("Grenade");
    auto* original = tmpl->Root().AddComponent<AudioSource>();
    original->Clip = Tone(440, 1.0);
    original->Volume = 0.3f;
    // Without this the copies could start by themselves on creation, and IsPlaying would no longer
    // show whether Play on one copy reached another.
    original->PlayOnEnable = false;
    engine::Object* a = World().Instantiate(*tmpl);
    engine::Object* b = World().Instantiate(*tmpl);
    a->GetComponent<AudioSource>()->Play();
    EXPECT_TRUE(a->GetComponent<AudioSource>()->IsPlaying());
    EXPECT_FALSE(b->GetComponent<AudioSource>()->IsPlaying());
    EXPECT_FLOAT_EQ(b->GetComponent<AudioSource>()->Volume, 0.3f);

    engine::Object* c = World().Instantiate(*a);  // a copy of a live, playing source
    EXPECT_FALSE(c->GetComponent<AudioSource>()->IsPlaying());
    a->GetComponent<AudioSource>()->Stop();
    // Stopping `a` must leave nothing sounding, which also shows that `c` brought no voice of its
    // own.
    EXPECT_EQ(Recorder().PlayingCount(), 0u);
}

TEST_F(SourceTest, SpatialSourcesFallOffWithDistanceFromTheListener) {
    engine::Object* ear = Make("Camera");
    ear->AddComponent<engine::AudioListener>();
    // The listener stands away from the origin, so a falloff measured from the origin instead of
    // the listener would fail the rows below.
    ear->transform.SetPosition({0, 0, 10});
    struct Case {
        engine::Vec3 at;
        bool spatial;
        float heard;
    };
    // Between the two limits the gain is MinDistance / distance: 1 / 2 = 0.5 and 1 / 4 = 0.25.
    // Closer than MinDistance it stays at 1, and past MaxDistance it stops falling, so 1000 away
    // sounds like 500 away.
    const Case cases[] = {
        {{0, 0, 10.5f}, true, 1.0f},  // within MinDistance
        {{0, 2, 10}, true, 0.5f},
        {{4, 0, 10}, true, 0.25f},
        {{0, 0, -990}, true, 1.0f / 500.0f},  // past MaxDistance
        {{4, 0, 10}, false, 1.0f},            // not spatial: heard as is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y) + "," +
                     std::to_string(c.at.z));
        AudioSource* source = Source("Barrel", Tone(100, 5.0));
        source->Spatial = c.spatial;
        source->GetObject().transform.SetPosition(c.at);
        source->Play();
        // The gain is read only after a frame, once the positions of source and listener have had
        // a chance to reach the voice.
        Step(1);
        EXPECT_NEAR(Recorder().HeardGain(source->MainVoice()), c.heard, 1e-5);
        engine::Destroy(&source->GetObject());
        Step(1);
    }
}

class SourceData : public SourceTest {};

TEST_F(SourceData, AScenePlaysItsSourcesWithTheirFieldsAndOperations) {
    Write("sounds/hum.json", R"({"format": 1, "type": "AudioClip",
        "voices": [{"wave": "triangle", "frequency": 120, "duration": 2}]})");
    Write("scenes/room.json", R"({"format": 1, "objects": [
        {"name": "Hum", "components": [{"type": "AudioSource", "Clip": "sounds/hum.json",
            "Volume": 0.5, "Pitch": 1.5, "Loop": true}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "Clip": "sounds/hum.json",
            "PlayOnEnable": false, "Spatial": true, "MinDistance": 2, "MaxDistance": 40}]},
        {"name": "Camera", "components": [{"type": "AudioListener"}]}]})");
    ASSERT_TRUE(World().LoadSceneNow(content_->Source("scenes/room.json")))
        << testing::PrintToString(World().LastLoadErrors());
    // Only "Hum" may have started: PlayOnEnable is true by default and "Quiet" turns it off. The
    // record carries Hum's Volume, Pitch and Loop, so the fields must be in place before loading
    // enables the source.
    ASSERT_EQ(Recorder().Plays().size(), 1u);
    engine::PlayRecord play = LastPlay();
    EXPECT_EQ(play.source, "/Hum");
    EXPECT_FLOAT_EQ(play.volume, 0.5f);
    EXPECT_FLOAT_EQ(play.pitch, 1.5f);
    EXPECT_TRUE(play.loop);
    // The clip's own length, which the source's pitch of 1.5 does not shorten.
    EXPECT_NEAR(play.clip->LengthSeconds(), 2.0, 1e-9);

    engine::Object* quiet = World().FindObject("Quiet");
    ASSERT_NE(quiet, nullptr);
    auto* source = quiet->GetComponent<AudioSource>();
    EXPECT_TRUE(source->Spatial);
    EXPECT_FLOAT_EQ(source->MinDistance, 2.0f);
    EXPECT_FLOAT_EQ(source->MaxDistance, 40.0f);
    EXPECT_EQ(source->Clip, play.clip);  // one clip per file
    // Operations are called by name on the object, not on the component, and take effect at once,
    // as direct calls to Play and Stop do.
    EXPECT_EQ(engine::InvokeOperation(*quiet, "Play"), 1);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(engine::InvokeOperation(*quiet, "Stop"), 1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SourceData, TheRegistryDescribesTheAudioTypes) {
    const engine::TypeInfo* source = engine::TypeRegistry::Global().Find("AudioSource");
    ASSERT_NE(source, nullptr);
    // The order counts as well as the names: moving, adding or renaming a registered field or
    // operation breaks these lists.
    EXPECT_THAT(source->FieldNames(),
                testing::ElementsAre("Clip", "Volume", "Pitch", "Loop", "PlayOnEnable", "Spatial",
                                     "MinDistance", "MaxDistance"));
    EXPECT_THAT(source->OperationNames(), testing::ElementsAre("Play", "Stop", "PlayOneShot"));
    const engine::OperationInfo* one_shot = source->FindOperation("PlayOneShot");
    EXPECT_TRUE(one_shot->has_argument);
    EXPECT_EQ(one_shot->argument_expected, "a AudioClip file");
    // These are the values a scene file gets when it leaves a field out; the scene test relies on
    // PlayOnEnable being true here.
    engine::Json defaults = engine::DefaultsOf(*source);
    EXPECT_EQ(defaults["Volume"], 1.0);
    EXPECT_EQ(defaults["Pitch"], 1.0);
    EXPECT_EQ(defaults["PlayOnEnable"], true);
    EXPECT_TRUE(defaults["Clip"].is_null());
    EXPECT_NE(engine::TypeRegistry::Global().Find("AudioListener"), nullptr);
    const engine::TypeInfo* clip = engine::TypeRegistry::Global().Find("AudioClip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->folder, "sounds");
    EXPECT_EQ(clip->load_file.count(".wav"), 1u);
}

}  // namespace
}  // namespace audio_test
