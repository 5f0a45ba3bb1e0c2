// OpenAL Soft behind the backend interface: the default output device, or a
// loopback device that mixes into memory when asked (tests, captures).
//
// Coordinates: ours are left-handed (z forward), OpenAL's right-handed (-z
// forward), so z is negated on the way in; x stays right and y up.

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
// Set only when the extension header is there to supply the loopback types; OpenLoopbackBackend
// compiles its working body under it and otherwise just reports failure.
#define RAILSTRIKE_AL_LOOPBACK 1
#else
// Browser OpenAL (over Web Audio): no extension header and no loopback device.
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#endif
#if !defined(AL_FORMAT_MONO_FLOAT32)
// AL_EXT_float32's formats, which the browser's OpenAL has without naming them.
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/voice_table.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

// OpenAL Soft reads its log level when the library initialises; keep its chatter
// off stderr unless someone asked for it.
void QuietLibraryLog() {
    // The last argument 0 means "do not overwrite", so a level already set in the environment
    // wins. It has to run before the first ALC call, which is why both Open functions start with
    // it.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

// The context current on this thread: several worlds may each own a backend.
ALCcontext*& CurrentContext() {
    // Remembers what alcMakeContextCurrent was last given, shared by all backends. The destructor
    // resets it, so a later context that happens to get the same address is not mistaken for one
    // already current.
    static ALCcontext* current = nullptr;
    return current;
}

// Looks up an extension function by name; null when the library does not know it, so callers test
// the result. The bits are copied with memcpy because C++ does not guarantee a cast from an object
// pointer to a function pointer.
template <class F>
F Extension(ALCdevice* device, const char* name) {
    void* address = alcGetProcAddress(device, name);
    F function = nullptr;
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
    return function;
}

// Position (1, 2, 3) is sent as (1, 2, -3), which is three units in front in OpenAL's axes too.
void SetVector(ALuint source, ALenum parameter, Vec3 v) {
    alSource3f(source, parameter, v.x, v.y, -v.z);
}

// Owns the device and its context. Each voice has one source to itself, and released sources wait
// in a pool for the next Start; voices of the same clip share one buffer, counted so it outlives
// them. OpenAL calls act on whichever context is current, so methods that reach the library go
// through MakeCurrent first.
class OpenAlBackend final : public AudioBackend {
  public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render)
        : device_(device), context_(context), render_(render) {
        MakeCurrent();
        float_buffers_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        // Gain is reference / distance at rolloff 1, with the distance clamped between reference
        // and maximum: reference 2 heard from 8 units away gives 0.25, and nothing gets louder
        // closer than 2.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    // The order matters: a buffer cannot be deleted while a source still has it attached, a
    // context should not be current when destroyed, and a device will not close while it still has
    // a context.
    ~OpenAlBackend() override {
        MakeCurrent();
        for (auto& [id, voice] : voices_)
            alSourceStop(voice.source);
        for (auto& [id, voice] : voices_)
            free_sources_.push_back(voice.source);
        for (ALuint source : free_sources_)
            alDeleteSources(1, &source);
        for (auto& [clip, buffer] : buffers_)
            alDeleteBuffers(1, &buffer.id);
        alcMakeContextCurrent(nullptr);
        CurrentContext() = nullptr;
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    AudioBackendKind Kind() const override {
        return render_ ? AudioBackendKind::Loopback : AudioBackendKind::Device;
    }

    // Gives kNoVoice for a missing or empty clip, a refused buffer or when no source is left. The
    // buffer comes first, so a refused clip never takes a source out of the pool.
    VoiceId Start(const VoiceStart& start) override {
        if (!start.clip || start.clip->SampleCount() == 0) return kNoVoice;
        MakeCurrent();
        ALuint buffer = BufferFor(start.clip);
        ALuint source = buffer ? TakeSource() : 0;
        if (!source) return kNoVoice;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        // BufferFor has already made this entry. The count stops DropBufferUse from deleting the
        // buffer, and with it the clip reference that Voice's plain pointer relies on.
        ++buffers_[start.clip.get()].voices;
        Voice voice{source, start.clip.get(), start.params, false};
        // Set before playing, so the first mixed samples already have the right gain, pitch and
        // position.
        Apply(voice);
        if (voice.params.pitch > 0.0f) {
            alSourcePlay(source);
        } else {
            voice.held = true;  // waits, silent, until its pitch rises above 0
        }
        VoiceId id = next_id_++;
        voices_.Add(id, voice);
        return id;
    }

    // Stores and applies the new parameters, then pauses or resumes when the pitch crosses 0. An
    // unknown or released id is ignored.
    void Update(VoiceId id, const VoiceParams& params) override {
        auto found = voices_.find(id);
        if (found == voices_.end()) return;
        MakeCurrent();
        Voice& voice = found->second;
        voice.params = params;
        Apply(voice);
        // AL_PITCH 0 would still crawl forward; a paused source truly holds still.
        if (params.pitch > 0.0f && voice.held) {
            // Resumes a paused source where it stopped, and starts one that Start held back from
            // its beginning.
            alSourcePlay(voice.source);
            voice.held = false;
        } else if (!(params.pitch > 0.0f) && !voice.held && State(voice) == AL_PLAYING) {
            // Reached only if the source is still playing. Marking a finished one as held would
            // make IsPlaying report true for it from then on.
            alSourcePause(voice.source);
            voice.held = true;
        }
    }

    // A held voice counts as playing although its source is paused or not started, so a pitch of 0
    // is not taken for the end of the sound.
    bool IsPlaying(VoiceId id) const override {
        auto found = voices_.find(id);
        if (found == voices_.end()) return false;
        return found->second.held || State(found->second) == AL_PLAYING;
    }

    // Returns the source to the pool. It must be stopped before its buffer can be detached, and
    // detached before DropBufferUse may delete that buffer.
    void Release(VoiceId id) override {
        auto found = voices_.find(id);
        if (found == voices_.end()) return;
        MakeCurrent();
        ALuint source = found->second.source;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        free_sources_.push_back(source);
        DropBufferUse(found->second.clip);
        voices_.erase(found);
    }

    void SetListenerGain(float gain) override {
        MakeCurrent();
        alListenerf(AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
    }

    void SetListenerPose(const ListenerPose& pose) override {
        MakeCurrent();
        Vec3 at = pose.rotation * kForward;
        Vec3 up = pose.rotation * kUp;
        // OpenAL wants six floats, the forward vector and then the up vector, both with z negated
        // like positions.
        const ALfloat orientation[6] = {at.x, at.y, -at.z, up.x, up.y, -up.z};
        alListener3f(AL_POSITION, pose.position.x, pose.position.y, -pose.position.z);
        alListenerfv(AL_ORIENTATION, orientation);
    }

    bool Render(std::span<float> interleaved_stereo) override {
        if (!render_) return false;
        MakeCurrent();
        // The library counts in frames, one left and one right sample each: a span of 1024 floats
        // asks for 512 frames.
        render_(device_, interleaved_stereo.data(),
                static_cast<ALCsizei>(interleaved_stereo.size() / 2));
        return true;
    }

  private:
    struct Buffer {
        ClipRef clip;  // kept alive while the buffer exists
        ALuint id = 0;
        int voices = 0;
    };
    struct Voice {
        ALuint source = 0;
        // Key into `buffers_`, not an owner; the Buffer's ClipRef keeps the clip alive while this
        // voice is counted.
        const AudioClip* clip = nullptr;
        VoiceParams params;
        bool held = false;  // paused (or not yet started) because its pitch is 0
    };

    // Skips the library call when this context is already the current one, the usual case with a
    // single backend.
    void MakeCurrent() const {
        if (CurrentContext() == context_) return;
        alcMakeContextCurrent(context_);
        CurrentContext() = context_;
    }

    ALint State(const Voice& voice) const {
        MakeCurrent();
        // Preset so that a failed query reads as stopped.
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Sends all parameters to the source each time, so a pooled source keeps nothing of its former
    // voice that matters. The caller must have made the context current.
    void Apply(const Voice& voice) {
        const VoiceParams& params = voice.params;
        ALuint source = voice.source;
        alSourcef(source, AL_GAIN, std::clamp(params.gain, 0.0f, 1.0f));
        // A pitch of 0 or less is not sent; such a voice is held instead, and a later Update sets
        // the real pitch before it resumes.
        if (params.pitch > 0.0f) alSourcef(source, AL_PITCH, std::min(params.pitch, kMaxPitch));
        alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
        // A non-spatial sound sits at the listener's own position with no rolloff, so moving or
        // turning the listener does not change it.
        alSourcei(source, AL_SOURCE_RELATIVE, params.spatial ? AL_FALSE : AL_TRUE);
        SetVector(source, AL_POSITION, params.spatial ? params.position : Vec3(0.0f));
        alSourcef(source, AL_ROLLOFF_FACTOR, params.spatial ? 1.0f : 0.0f);
        // Keeps the reference distance above 0 and the maximum no smaller than it: a minimum of 5
        // with a maximum of 2 becomes 5 and 5.
        float near = std::max(params.min_distance, 1e-3f);
        alSourcef(source, AL_REFERENCE_DISTANCE, near);
        alSourcef(source, AL_MAX_DISTANCE, std::max(params.max_distance, near));
    }

    // Uploads a clip on first use and hands back the same buffer afterwards. Returns 0 on failure
    // and stores nothing, so the next Start of that clip tries, and warns, again.
    ALuint BufferFor(const ClipRef& clip) {
        auto found = buffers_.find(clip.get());
        if (found != buffers_.end()) return found->second.id;
        // Clears any error left by earlier calls; otherwise the checks below would blame it on
        // this buffer.
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        if (alGetError() != AL_NO_ERROR) return 0;
        Upload(id, *clip);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            Log::Warning("audio: OpenAL refused a clip of " + std::to_string(clip->SampleRate()) +
                         " Hz; it stays silent");
            return 0;
        }
        buffers_[clip.get()] = Buffer{clip, id, 0};
        return id;
    }

    // Reports nothing itself: BufferFor reads the error afterwards. Sizes are in bytes, so 1000
    // stereo frames of 16-bit samples are 2000 values and 4000 bytes. alBufferData copies, so the
    // temporary `pcm` may go at return.
    void Upload(ALuint id, const AudioClip& clip) {
        bool stereo = clip.Channels() == 2;
        const std::vector<float>& samples = clip.Samples();
        if (clip.Format() == SampleFormat::Float32 && float_buffers_) {
            alBufferData(id, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32,
                         samples.data(), static_cast<ALsizei>(samples.size() * sizeof(float)),
                         clip.SampleRate());
            return;
        }
        std::vector<int16_t> pcm = clip.ToPcm16();
        alBufferData(id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.SampleRate());
    }

    // Buffers go when no voice plays them and nobody else holds their clip (a few
    // dozen buffers at most, so a sweep per release costs nothing).
    void DropBufferUse(const AudioClip* clip) {
        if (auto found = buffers_.find(clip); found != buffers_.end()) --found->second.voices;
        std::erase_if(buffers_, [](const auto& entry) {
            const Buffer& buffer = entry.second;
            // A count of 1 is the map's own reference. While anyone else holds the clip its buffer
            // stays, so playing it again needs no new upload.
            if (buffer.voices > 0 || buffer.clip.use_count() > 1) return false;
            alDeleteBuffers(1, &buffer.id);
            return true;
        });
    }

    // Reuses a pooled source before generating one, so the number of sources grows only to the
    // most voices alive at once. Returns 0 at the library's limit and logs that just once.
    ALuint TakeSource() {
        if (!free_sources_.empty()) {
            ALuint source = free_sources_.back();
            free_sources_.pop_back();
            return source;
        }
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR) return source;
        if (!warned_full_) Log::Warning("audio: every OpenAL source is in use; sounds are dropped");
        warned_full_ = true;
        return 0;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCRENDERSAMPLESSOFT render_;  // null for a real device
    bool float_buffers_ = false;
    bool warned_full_ = false;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    VoiceTable<Voice> voices_;
    std::vector<ALuint> free_sources_;
    VoiceId next_id_ = 1;
};

// Takes over the device: closes it if no context can be made, else leaves that to the backend's
// destructor.
std::unique_ptr<AudioBackend> MakeBackend(ALCdevice* device, const ALCint* attributes,
                                          LPALCRENDERSAMPLESSOFT render, std::string& why) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        why = "OpenAL could not create a context on the device";
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context, render);
}

}  // namespace

std::unique_ptr<AudioBackend> OpenDeviceBackend(std::string& why) {
    QuietLibraryLog();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        why = "no audio output device could be opened";
        return nullptr;
    }
    return MakeBackend(device, nullptr, nullptr, why);
}

std::unique_ptr<AudioBackend> OpenLoopbackBackend(std::string& why) {
    QuietLibraryLog();
#if !defined(RAILSTRIKE_AL_LOOPBACK)
    why = "this OpenAL has no ALC_SOFT_loopback extension";
    return nullptr;
#else
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        why = "this OpenAL has no ALC_SOFT_loopback extension";
        return nullptr;
    }
    // Looked up without a device because these functions are needed to open one.
    auto open = Extension<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    auto supported =
        Extension<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
    auto render = Extension<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
    // Opens only if all three functions were found, so a null device covers both a missing
    // function and a failed open.
    ALCdevice* device = open && supported && render ? open(nullptr) : nullptr;
    if (!device) {
        why = "OpenAL could not open a loopback device";
        return nullptr;
    }
    if (supported(device, kLoopbackSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        why = "the loopback device cannot mix 44100 Hz stereo float";
        alcCloseDevice(device);
        return nullptr;
    }
    // Key and value pairs, ended by a single 0. They fix the mix format that Render's float stereo
    // span relies on.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kLoopbackSampleRate,
                                 0};
    return MakeBackend(device, attributes, render, why);
#endif
}

const char* BackendName(AudioBackendKind kind) {
    switch (kind) {
        case AudioBackendKind::Null:
            return "null";
        case AudioBackendKind::Device:
            return "device";
        case AudioBackendKind::Loopback:
            return "loopback";
    }
    return "unknown";
}

}  // namespace engine
