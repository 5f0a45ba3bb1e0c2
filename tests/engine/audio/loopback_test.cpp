// Sources mixed for real by OpenAL's loopback device: pitch, gain and timing
// measured on the output samples (stereo, 44100 frames per second).

#include "audio_fixture.hpp"

namespace audio_test {
namespace {

using engine::AudioListener;
using engine::AudioSource;

constexpr int kRate = engine::kLoopbackSampleRate;

// Rounds to the nearest frame. Truncating could lose a frame when a product such as 0.26 * 44100 =
// 11466 lands just below the whole number in floating point.
std::size_t Frame(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * kRate));
}

class LoopbackTest : public AudioTest {
  protected:
    // Chooses the backend before `SetUp` asks for the audio system, which has to come up with the
    // loopback device.
    LoopbackTest() { engine::AudioSystem::SetDefaultBackend(engine::AudioBackendKind::Loopback); }

    void SetUp() override {
        // A fatal failure in `SetUp` keeps the test body from running, so no test measures output
        // from the wrong backend.
        ASSERT_EQ(Audio().BackendKind(), engine::AudioBackendKind::Loopback)
            << "OpenAL's loopback device (ALC_SOFT_loopback) did not open; the mixing checks "
               "need it. See the log: "
            << testing::PrintToString(LogLines());
        Step(1);
    }

    // The next `seconds` of mixed output, interleaved left/right.
    std::vector<float> Mix(double seconds) {
        // Frames are rounded before doubling, so the buffer always holds whole left/right pairs:
        // 0.5 s is 22050 frames, 44100 floats. Rendering also moves the sounds on by that time,
        // which is why some tests call this and drop the result.
        std::vector<float> out(2 * static_cast<std::size_t>(std::llround(seconds * kRate)));
        EXPECT_TRUE(Audio().Backend().Render(out));
        return out;
    }
    static std::size_t Frames(const std::vector<float>& stereo) { return stereo.size() / 2; }
    // Samples of one channel lie two apart, hence the stride of 2; `channel` 0 is left and 1 is
    // right.
    static double Level(const std::vector<float>& stereo, int channel = 0) {
        return Rms(stereo, 0, Frames(stereo), 2, channel);
    }
    // Mixes in 5 ms slices until `source` stops playing; the seconds mixed by then.
    double MixUntilSilent(AudioSource& source, double limit = 5.0) {
        // The answer is a multiple of the slice, so it can overshoot the true end by up to 5 ms;
        // callers allow 10 ms. `limit` ends the loop for a source that never stops.
        double mixed = 0.0;
        while (source.IsPlaying() && mixed < limit) {
            Mix(0.005);
            mixed += 0.005;
        }
        return mixed;
    }
};

TEST_F(LoopbackTest, PitchScalesTheFrequencyHeard) {
    const std::pair<float, double> cases[] = {
        {0.5f, 220.0}, {1.0f, 440.0}, {2.0f, 880.0}, {1.5f, 660.0}};
    for (auto [pitch, hz] : cases) {
        SCOPED_TRACE(pitch);
        // Even at pitch 2 the 2 s tone lasts 1 s, so it fills the half second measured below.
        AudioSource* source = Source("Tone", Tone(440, 2.0, 0.3f));
        source->Pitch = pitch;
        source->Play();
        std::vector<float> out = Mix(0.5);
        EXPECT_NEAR(MeasuredHz(out, 0, Frames(out), kRate, 2), hz, hz * 0.01);
        source->Stop();
    }
}

TEST_F(LoopbackTest, LevelFollowsVolumeTimesListenerVolume) {
    // Plays one sound under the given settings and returns its absolute level. It removes the
    // source afterwards so that nothing carries over into the next measurement.
    auto level = [&](float volume, float one_shot_scale, float listener, bool enabled) {
        AudioListener::SetVolume(listener);
        AudioListener::SetAudioEnabled(enabled);
        AudioSource* source = Source("Tone", Tone(300, 1.0, 0.3f));
        source->Volume = volume;
        if (one_shot_scale < 0.0f) {
            source->Play();
        } else {
            source->PlayOneShot(source->Clip, one_shot_scale);
        }
        double rms = Level(Mix(0.2));
        source->Stop();
        engine::Destroy(&source->GetObject());
        Step(1);
        return rms;
    };
    // Levels are compared as ratios to this one, which cancels the tone's amplitude and any
    // constant gain in the mixer. The assertion after it keeps a silent baseline from being used
    // as a divisor.
    double full = level(1.0f, -1.0f, 1.0f, true);
    ASSERT_GT(full, 0.05);
    struct Case {
        float volume, one_shot_scale, listener;
        bool enabled;
        double ratio;
    };
    const Case cases[] = {
        {0.5f, -1.0f, 1.0f, true, 0.5},  {1.0f, -1.0f, 0.25f, true, 0.25},
        {0.5f, -1.0f, 0.5f, true, 0.25}, {0.8f, 0.5f, 1.0f, true, 0.4},
        {1.0f, -1.0f, 1.0f, false, 0.0}, {0.0f, -1.0f, 1.0f, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " x " << c.one_shot_scale << " x "
                                        << c.listener << (c.enabled ? " on" : " off"));
        EXPECT_NEAR(level(c.volume, c.one_shot_scale, c.listener, c.enabled) / full, c.ratio, 0.01);
    }
}

TEST_F(LoopbackTest, AHalfSecondOneShotAtPitchTwoEndsAfterAQuarterSecond) {
    AudioSource* source = Source("Gun");
    source->Pitch = 2.0f;
    source->PlayOneShot(Tone(440, 0.5, 0.3f));
    EXPECT_NEAR(MixUntilSilent(*source), 0.25, 0.01);
    EXPECT_EQ(Level(Mix(0.1)), 0.0);

    // The first half trusted `IsPlaying`; this one looks at the samples. The sound should end at
    // 0.25 s, and both windows keep 10 ms away from that point.
    source->PlayOneShot(Tone(440, 0.5, 0.3f));
    std::vector<float> out = Mix(0.3);
    EXPECT_GT(Rms(out, Frame(0.2), Frame(0.24), 2), 0.05);
    EXPECT_EQ(Rms(out, Frame(0.26), Frame(0.3), 2), 0.0);
}

TEST_F(LoopbackTest, PitchZeroIsSilentAndHoldsThePlace) {
    AudioSource* source = Source("Held", Tone(440, 0.5, 0.3f));
    source->Pitch = 0.0f;
    source->Play();
    EXPECT_EQ(Level(Mix(0.3)), 0.0);
    EXPECT_TRUE(source->IsPlaying());
    source->Pitch = 1.0f;
    Step(1);  // the field reaches the mixer at the frame's end
    EXPECT_NEAR(MixUntilSilent(*source), 0.5, 0.01);  // all of it is still to come

    // The same hold in mid-clip: 0.2 s is played, the 0.3 s at pitch zero uses up nothing, and 0.5
    // - 0.2 = 0.3 s remains.
    source->Play();
    Mix(0.2);
    source->Pitch = 0.0f;
    Step(1);
    EXPECT_EQ(Level(Mix(0.3)), 0.0);
    source->Pitch = 1.0f;
    // The stepped frame must not use up any of the clip either: 1/60 s is more than the 0.01 s
    // allowed below.
    Step(1);
    EXPECT_NEAR(MixUntilSilent(*source), 0.3, 0.01);
}

TEST_F(LoopbackTest, OneShotsAddUpOnTopOfTheMainClip) {
    AudioSource* source = Source("Rifle", Tone(300, 1.0, 0.2f));
    source->Play();
    double alone = Level(Mix(0.1));
    // Restarting puts the clip at its first sample, and nothing is mixed before the one-shot
    // starts, so the two line up. At 0.2 amplitude each, their sum of 0.4 stays clear of full
    // scale.
    source->Play();
    source->PlayOneShot(source->Clip);  // in phase with the restarted clip: twice the amplitude
    EXPECT_NEAR(Level(Mix(0.1)) / alone, 2.0, 0.02);
    // `Stop` has to end the one-shot as well as the main clip, or the next mix would not be
    // exactly zero.
    source->Stop();
    EXPECT_EQ(Level(Mix(0.05)), 0.0);
}

// Left-handed world coordinates must come out on the right side of the stereo image.
TEST_F(LoopbackTest, SpatialSourcesSitOnTheSideTheyAreOn) {
    engine::Object* ear = Make("Camera");
    ear->AddComponent<engine::AudioListener>();
    struct Case {
        engine::Vec3 at;
        float listener_yaw;
        int louder;  // 0 left, 1 right
    };
    // With no yaw the listener looks along +z and has +x on its right. A yaw of 90 turns it to
    // face +x, which puts +z on its left and -z on its right; 180 swaps the sides.
    const Case cases[] = {
        {{5, 0, 0}, 0, 1},  {{-5, 0, 0}, 0, 0},  {{5, 0, 0}, 180, 0},
        {{0, 0, 5}, 90, 0}, {{0, 0, -5}, 90, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << " yaw " << c.listener_yaw);
        ear->transform.SetRotation(engine::FromEuler({0, c.listener_yaw, 0}));
        AudioSource* source = Source("Barrel", Tone(300, 1.0, 0.3f));
        source->Spatial = true;
        source->GetObject().transform.SetPosition(c.at);
        Step(1);  // the listener's pose reaches the mixer
        source->Play();
        std::vector<float> out = Mix(0.1);
        // `1 - c.louder` is the opposite channel. The factor asks for a clear lean to one side and
        // does not fix the panning curve.
        EXPECT_GT(Level(out, c.louder), 1.5 * Level(out, 1 - c.louder));
        engine::Destroy(&source->GetObject());
        Step(1);
    }
}

}  // namespace
}  // namespace audio_test
