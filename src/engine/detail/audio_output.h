// The audio layer's output over OpenAL Soft: a playback device, or a loopback device mixed on
// demand (offline output for WAVE files and buffers). One output at a time; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/wav_file.h"

namespace engine::detail {

struct AudioSourceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    /// Relative to the listener at the origin: a 2D sound.
    bool relative = true;
    Vector3 position;
    Vector3 velocity;
    float referenceDistance = 1.0f;
    float maxDistance = 20.0f;
    bool looping = false;
};

class AudioOutput {
public:
    /// Opens the device (a loopback one for the offline kinds); null with `error` set on failure.
    static std::unique_ptr<AudioOutput> Open(const AudioOutputSettings& settings, std::string& error);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool offline() const { return loopback_; }
    int sampleRate() const { return sampleRate_; }

    /// A buffer holding the samples; 0 when the device refuses them.
    std::uint32_t CreateBuffer(const PcmData& pcm);
    void DeleteBuffer(std::uint32_t buffer);
    /// Starts a source on the buffer at `offsetSeconds`; 0 when no source is left.
    std::uint32_t Play(std::uint32_t buffer, const AudioSourceParams& params, float offsetSeconds);
    void Apply(std::uint32_t source, const AudioSourceParams& params);
    void SetPaused(std::uint32_t source, bool paused);
    /// Stops and frees the source.
    void Stop(std::uint32_t source);
    void SetListener(const Audio3DAttributes& attributes);
    /// Loopback only: mixes `frames` stereo frames.
    void Render(std::int16_t* out, int frames);

private:
    AudioOutput() = default;
    void MakeCurrent() const;

    void* device_ = nullptr;
    void* context_ = nullptr;
    bool loopback_ = false;
    int sampleRate_ = 0;
    void* renderSamples_ = nullptr;  // alcRenderSamplesSOFT of the loopback device
    std::vector<float> scratch_;
};

}  // namespace engine::detail
