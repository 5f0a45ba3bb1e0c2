// The listener's global volume and sound switch, and how the backend is chosen.

#include "audio_fixture.hpp"

namespace audio_test {
namespace {

using engine::AudioListener;
using engine::AudioSource;

class ListenerTest : public AudioTest {
  protected:
    // Runs before each test body, so a test starts with a world that has already been stepped one
    // frame.
    ListenerTest() { Step(1); }
};

// One row of the gain table. `heard` is the product of the volumes, or 0 when `enabled` is false:
// 0.8 source x 0.5 one-shot x 0.5 listener gives 0.2. A main clip has no scale of its own, so the
// negative marker stays out of the product.
struct GainCase {
    float source_volume;
    float one_shot_scale;  // < 0: the main clip, through Play
    float listener_volume;
    bool enabled;
    float heard;
};

TEST_F(ListenerTest, WhatIsHeardIsVolumeTimesListenerVolumeWhileSoundIsOn) {
    const GainCase cases[] = {
        {1.0f, -1.0f, 1.0f, true, 1.0f},   {0.5f, -1.0f, 1.0f, true, 0.5f},
        {1.0f, -1.0f, 0.25f, true, 0.25f}, {0.5f, -1.0f, 0.5f, true, 0.25f},
        {0.8f, 0.5f, 0.5f, true, 0.2f},    {1.0f, -1.0f, 1.0f, false, 0.0f},
        {0.7f, 1.0f, 0.3f, false, 0.0f},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source_volume << " x " << c.one_shot_scale << " x "
                                        << c.listener_volume << (c.enabled ? " on" : " off"));
        // The listener is set before the sound starts, because the recorded play is checked below
        // for the listener gain in force at that moment.
        AudioListener::SetVolume(c.listener_volume);
        AudioListener::SetAudioEnabled(c.enabled);
        AudioSource* source = Source("Speaker", Tone(440, 1.0));
        source->Volume = c.source_volume;
        if (c.one_shot_scale < 0.0f) {
            source->Play();
        } else {
            source->PlayOneShot(source->Clip, c.one_shot_scale);
        }
        // The source is new in each row, so its first one-shot voice is the one just started; `at`
        // throws if none was registered.
        engine::VoiceId voice =
            c.one_shot_scale < 0.0f ? source->MainVoice() : source->OneShotVoices().at(0);
        EXPECT_NEAR(Recorder().HeardGain(voice), c.heard, 1e-6);
        // The recorded listener gain leaves out the source's own volume: the row with 0.5 and 0.5
        // records 0.5 here, while 0.25 is heard.
        EXPECT_FLOAT_EQ(Recorder().Plays().back().listener_gain,
                        c.enabled ? c.listener_volume : 0.0f);
        EXPECT_TRUE(source->IsPlaying());  // off is silent, not stopped
        engine::Destroy(&source->GetObject());
        Step(1);
    }
}

TEST_F(ListenerTest, VolumeIsClampedToZeroToOne) {
    // NaN needs its own row: comparisons with it are false, so a clamp that just compares against
    // both bounds would let it through. It has to end up as 0.
    const std::pair<float, float> cases[] = {
        {0.4f, 0.4f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {std::nanf(""), 0.0f}};
    for (auto [set, kept] : cases) {
        AudioListener::SetVolume(set);
        EXPECT_FLOAT_EQ(AudioListener::Volume(), kept) << set;
        // No frame is stepped between setting and checking, so the new volume must reach the
        // backend at once and already clamped.
        EXPECT_FLOAT_EQ(Recorder().ListenerGain(), kept) << set;
    }
}

TEST_F(ListenerTest, SoundsKeepTheirTimeWhileSoundIsOff) {
    AudioSource* source = Source("Music", Tone(220, 1.0));
    source->Play();
    engine::VoiceId voice = source->MainVoice();
    // The frames add up at 60 per second: 12 with sound and 24 without make 36, or 0.6 s of the 1
    // s clip.
    Step(12);
    AudioListener::SetAudioEnabled(false);
    EXPECT_FALSE(AudioListener::AudioEnabled());
    // The voice is muted by the switch itself, without waiting for a frame.
    EXPECT_EQ(Recorder().HeardGain(voice), 0.0f);
    Step(24);
    AudioListener::SetAudioEnabled(true);
    EXPECT_NEAR(Recorder().PositionSeconds(voice), 0.6, 1e-9);
    EXPECT_FLOAT_EQ(Recorder().HeardGain(voice), 1.0f);
    // 36 + 24 = 60 frames, the whole clip. Had the muted frames not counted, 0.4 s would still be
    // left to play.
    Step(24);
    EXPECT_FALSE(source->IsPlaying());
}

// A paused world is silent (on the null backend, whose time is the world's
// frames, its sounds also wait); the settings' sound switch outlasts the pause.
TEST_F(ListenerTest, APausedWorldIsSilent) {
    AudioSource* source = Source("Music", Tone(220, 1.0));
    source->Play();
    engine::VoiceId voice = source->MainVoice();
    Step(12);
    World().SetPaused(true);
    Step(30);
    EXPECT_EQ(Recorder().HeardGain(voice), 0.0f);
    World().SetPaused(false);
    Step(1);
    EXPECT_FLOAT_EQ(Recorder().HeardGain(voice), 1.0f);
    // 12 frames before the pause and 1 after it make 13. Counting the 30 paused frames too would
    // give 43 / 60, about 0.72 s.
    EXPECT_NEAR(Recorder().PositionSeconds(voice), 13.0 / 60.0, 1e-3);
    // Pausing and switching off both silence the listener, so the end of a pause must not turn the
    // sound back on by simply restoring full gain.
    AudioListener::SetAudioEnabled(false);
    World().SetPaused(true);
    Step(2);
    World().SetPaused(false);
    Step(1);
    EXPECT_FLOAT_EQ(Recorder().ListenerGain(), 0.0f);  // still switched off
}

TEST_F(ListenerTest, SettingsOutliveSceneLoads) {
    AudioListener::SetVolume(0.3f);
    AudioListener::SetAudioEnabled(false);
    // The loader adds nothing and reports success, so the load itself is the one thing that could
    // disturb the settings.
    engine::SceneSource next{"next", "",
                             [](engine::Scene&, std::vector<std::string>&) { return true; }};
    ASSERT_TRUE(World().LoadSceneNow(next));
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.3f);
    EXPECT_FALSE(AudioListener::AudioEnabled());
    EXPECT_FLOAT_EQ(Recorder().ListenerGain(), 0.0f);
}

TEST_F(ListenerTest, HeadlessWorldsUseTheNullBackendUnlessToldOtherwise) {
    EXPECT_EQ(engine::AudioSystem::DefaultBackend(), engine::AudioBackendKind::Null);
    EXPECT_EQ(Audio().BackendKind(), engine::AudioBackendKind::Null);
    EXPECT_NE(Audio().Recorder(), nullptr);
}

// Asking for a device where none opens is no error: the world plays on, silently.
TEST_F(ListenerTest, ADeviceThatDoesNotOpenFallsBackToSilence) {
    // Set before `other` exists, since a world's audio system takes its backend from this default.
    engine::AudioSystem::SetDefaultBackend(engine::AudioBackendKind::Device);
    engine::World other;
    engine::AudioSystem& audio = other.System<engine::AudioSystem>();
    // Whether a device opens depends on the machine, so both outcomes pass, but the checks that
    // follow must agree with the one that happened.
    bool fell_back = audio.BackendKind() == engine::AudioBackendKind::Null;
    EXPECT_TRUE(fell_back || audio.BackendKind() == engine::AudioBackendKind::Device);
    // The recorder belongs to the null backend: it is there exactly when the world fell back.
    EXPECT_EQ(audio.Recorder() != nullptr, fell_back);
    for (const std::string& line : LogLines())
        EXPECT_THAT(line, testing::Not(testing::StartsWith("error")));
    if (fell_back) {
        EXPECT_THAT(LogLines(),
                    testing::Contains("audio: no audio output device could be opened; sound stays "
                                      "silent (null backend)"));
    }
}

}  // namespace
}  // namespace audio_test
