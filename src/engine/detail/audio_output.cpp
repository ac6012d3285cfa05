/*
 * Plays 16-bit PCM through OpenAL Soft, on a playback device or on a loopback device whose mix
 * Render pulls. Open sets up device and context; CreateBuffer uploads samples, Play starts a new
 * source on such a buffer, and Apply, SetPaused and Stop act on the id Play returned. OpenAL works
 * on the current context, so these methods make this object's context current before they touch
 * sources or buffers. An id of 0 means no buffer or source and is ignored.
 */
#include "engine/detail/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

ALCdevice* Device(void* p) {
    return static_cast<ALCdevice*>(p);
}

// The engine's space is left-handed (z forward), OpenAL's right-handed (-z forward).
void ToAl(const Vector3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // (1, 2, 3) becomes (1, 2, -3). Positions, velocities and orientation vectors all need the
    // same flip to agree with one another.
    out[2] = -v.z;
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(const AudioOutputSettings& settings, std::string& error) {
    // Every early return below destroys this object, whose destructor closes what it holds by
    // then; device_ is therefore set as soon as a device has opened.
    std::unique_ptr<AudioOutput> out(new AudioOutput());
    const bool offline =
        settings.kind == AudioOutputKind::WaveFile || settings.kind == AudioOutputKind::Buffer;
    const int rate = settings.sampleRate > 0 ? settings.sampleRate : 48000;
    ALCdevice* device = nullptr;
    if (offline) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            error = "OpenAL has no loopback device (ALC_SOFT_loopback)";
            return nullptr;
        }
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        out->renderSamples_ = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback == nullptr || supported == nullptr || out->renderSamples_ == nullptr) {
            error = "OpenAL loopback functions are missing";
            return nullptr;
        }
        device = openLoopback(nullptr);
        if (device == nullptr) {
            error = "OpenAL could not open a loopback device";
            return nullptr;
        }
        out->device_ = device;
        // Float output: integer output is dithered, which would put noise into silence.
        if (!supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            error = "OpenAL cannot mix float stereo at " + std::to_string(rate) + " Hz";
            return nullptr;
        }
        // Key and value pairs, ended by 0. Render relies on this format: it reads two floats for
        // each frame.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     rate,
                                     0};
        out->context_ = alcCreateContext(device, attributes);
        out->loopback_ = true;
        out->sampleRate_ = rate;
    } else {
        device = alcOpenDevice(settings.deviceName.empty() ? nullptr : settings.deviceName.c_str());
        if (device == nullptr) {
            error = settings.deviceName.empty()
                        ? "no audio device could be opened"
                        : "audio device '" + settings.deviceName + "' could not be opened";
            return nullptr;
        }
        out->device_ = device;
        out->context_ = alcCreateContext(device, nullptr);
        // The device's own rate wins; the requested one is used only if the query yields nothing
        // positive.
        ALCint frequency = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
        out->sampleRate_ = frequency > 0 ? frequency : rate;
    }
    if (out->context_ == nullptr) {
        error = "OpenAL could not create a context";
        return nullptr;
    }
    out->MakeCurrent();
    // The model belongs to the context, so it is set once that is current. With reference distance
    // 1, maximum 20 and rolloff 1, a source at distance 4 plays at 1/4 gain, and from 20 onwards
    // it stays at 1/20.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return out;
}

AudioOutput::~AudioOutput() {
    if (context_ != nullptr) {
        // Order matters: a context must not be current when it is destroyed, and a device can be
        // closed only after its contexts are gone.
        if (alcGetCurrentContext() == static_cast<ALCcontext*>(context_)) alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
    }
    if (device_ != nullptr) alcCloseDevice(Device(device_));
}

void AudioOutput::MakeCurrent() const {
    if (alcGetCurrentContext() != static_cast<ALCcontext*>(context_))
        alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
}

std::uint32_t AudioOutput::CreateBuffer(const PcmData& pcm) {
    MakeCurrent();
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate < 1) return 0;
    // Clears any earlier error, so that the checks below report only the calls made here.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    const ALenum format = pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // The size is in bytes, two per sample: 100 stereo frames are 200 samples, hence 400 bytes.
    alBufferData(buffer, format, pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size() * 2),
                 pcm.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

// OpenAL refuses to delete a buffer that is still attached to a source, so sources using it have
// to go through Stop first.
void AudioOutput::DeleteBuffer(std::uint32_t buffer) {
    if (buffer == 0) return;
    MakeCurrent();
    ALuint b = buffer;
    alDeleteBuffers(1, &b);
}

void AudioOutput::Apply(std::uint32_t source, const AudioSourceParams& p) {
    if (source == 0) return;
    MakeCurrent();
    ALfloat v[3];
    alSourcef(source, AL_GAIN, p.gain);
    alSourcef(source, AL_PITCH, p.pitch);
    alSourcei(source, AL_SOURCE_RELATIVE, p.relative ? AL_TRUE : AL_FALSE);
    ToAl(p.relative ? Vector3() : p.position, v);
    alSourcefv(source, AL_POSITION, v);
    ToAl(p.relative ? Vector3() : p.velocity, v);
    alSourcefv(source, AL_VELOCITY, v);
    alSourcef(source, AL_REFERENCE_DISTANCE, p.referenceDistance);
    alSourcef(source, AL_MAX_DISTANCE, p.maxDistance);
    // Rolloff 0 turns distance attenuation off, which leaves the level of a relative source to its
    // gain.
    alSourcef(source, AL_ROLLOFF_FACTOR, p.relative ? 0.0f : 1.0f);
    alSourcei(source, AL_LOOPING, p.looping ? AL_TRUE : AL_FALSE);
}

std::uint32_t AudioOutput::Play(std::uint32_t buffer, const AudioSourceParams& params, float offsetSeconds) {
    if (buffer == 0) return 0;
    MakeCurrent();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // Parameters and offset are set before the start, so the first mixed samples already use them.
    // An offset of zero or less plays from the beginning.
    Apply(source, params);
    if (offsetSeconds > 0.0f) alSourcef(source, AL_SEC_OFFSET, offsetSeconds);
    alSourcePlay(source);
    return source;
}

void AudioOutput::SetPaused(std::uint32_t source, bool paused) {
    if (source == 0) return;
    MakeCurrent();
    ALint state = 0;
    // The state is checked because alSourcePlay on a source that is already playing restarts it,
    // and on a stopped one would play it again.
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(source);
    if (!paused && state == AL_PAUSED) alSourcePlay(source);
}

void AudioOutput::Stop(std::uint32_t source) {
    if (source == 0) return;
    MakeCurrent();
    ALuint s = source;
    // The source must be stopped before its buffer can be detached.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
}

void AudioOutput::SetListener(const Audio3DAttributes& a) {
    MakeCurrent();
    ALfloat v[3];
    ToAl(a.position, v);
    alListenerfv(AL_POSITION, v);
    ToAl(a.velocity, v);
    alListenerfv(AL_VELOCITY, v);
    ALfloat orientation[6];
    // OpenAL takes the orientation as six floats, forward first and then up.
    ToAl(a.forward, orientation);
    ToAl(a.up, orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioOutput::Render(std::int16_t* out, int frames) {
    // On these early returns out is left untouched; otherwise it must have room for two samples
    // per frame.
    if (!loopback_ || renderSamples_ == nullptr || frames <= 0) return;
    MakeCurrent();
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_);
    scratch_.resize(static_cast<std::size_t>(frames) * 2);
    render(Device(device_), scratch_.data(), frames);
    for (std::size_t i = 0; i < scratch_.size(); ++i) {
        // Mixed floats can exceed full scale: 1.5 is clamped to 1 and gives 32767, while 0.5 gives
        // 16384. NaN and infinity become silence, since clamping would not remove a NaN.
        const float s = std::isfinite(scratch_[i]) ? std::clamp(scratch_[i], -1.0f, 1.0f) : 0.0f;
        out[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
}

}  // namespace engine::detail
