// The event-based audio layer: event descriptions loaded from banks, event instances (start, stop
// with or without fade-out, release, parameters by name, 3D attributes, attachment to a node),
// buses by path, sample loading, and one listener. Instances keep their own playback clock, so the
// layer behaves the same with or without sound output; the output (OpenAL Soft) is opened with
// AudioSystem::Initialize: the system's device, or an offline mix into a WAVE file or a buffer that
// moves with the engine clock (headless runs and tests). Main thread only.
//
// Handles are values: a description or instance handle to something unloaded or freed reads as
// invalid, and every operation on an invalid handle does nothing and answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/audio_bank.h"
#include "engine/vector3.h"

namespace engine {

class AudioBank;
class Node;
struct PcmData;

enum class AudioPlaybackState { Playing, Sustaining, Stopped, Starting, Stopping };
enum class AudioStopMode { AllowFadeout, Immediate };
enum class AudioLoadingState { Unloading, Unloaded, Loading, Loaded, Error };
enum class AudioEventProperty { MinimumDistance, MaximumDistance };

struct Audio3DAttributes {
    Vector3 position;
    Vector3 velocity;
    Vector3 forward = Vector3(0.0f, 0.0f, 1.0f);
    Vector3 up = Vector3(0.0f, 1.0f, 0.0f);
};

class AudioEventInstance;

class AudioEventDescription {
public:
    AudioEventDescription() = default;
    bool isValid() const;
    /// Empty for an invalid handle.
    std::string path() const;
    bool isOneshot(bool& oneshot) const;
    bool is3D(bool& is3D) const;
    bool getMinMaxDistance(float& minimum, float& maximum) const;
    /// A new instance (invalid for an invalid description).
    bool createInstance(AudioEventInstance& instance) const;
    /// Reads the sample files now; failures are logged and leave the state at Error.
    bool loadSampleData() const;
    bool unloadSampleData() const;
    bool getSampleLoadingState(AudioLoadingState& state) const;
    int instanceCount() const;

    friend bool operator==(const AudioEventDescription&, const AudioEventDescription&) = default;

private:
    friend class AudioSystem;
    friend class AudioEventInstance;
    std::uint32_t index_ = 0;  // 1-based; 0 is no description
    std::uint32_t generation_ = 0;
};

class AudioEventInstance {
public:
    AudioEventInstance() = default;
    bool isValid() const;
    /// Makes this handle empty (the instance itself is not touched).
    void clearHandle() { *this = AudioEventInstance(); }
    /// Serial number of the instance, unique for the process; 0 for an empty handle.
    std::uint64_t id() const { return serial_; }

    /// Plays from the beginning (also when already playing).
    bool start();
    bool stop(AudioStopMode mode);
    /// Frees the instance once it has stopped (at once when it is stopped already, at the next update).
    bool release();
    bool getPlaybackState(AudioPlaybackState& state) const;
    bool getDescription(AudioEventDescription& description) const;
    /// Clamped to the parameter's range; false for a parameter the event does not have.
    bool setParameterByName(std::string_view name, float value);
    bool getParameterByName(std::string_view name, float& value) const;
    bool setProperty(AudioEventProperty property, float value);
    bool getProperty(AudioEventProperty property, float& value) const;
    bool set3DAttributes(const Audio3DAttributes& attributes);
    bool get3DAttributes(Audio3DAttributes& attributes) const;
    bool setVolume(float volume);
    bool setPitch(float pitch);
    bool setPaused(bool paused);
    /// Seconds played of the current sample.
    bool getTimelinePosition(float& seconds) const;

    friend bool operator==(const AudioEventInstance& a, const AudioEventInstance& b) {
        return a.slot_ == b.slot_ && a.serial_ == b.serial_;
    }

private:
    friend class AudioSystem;
    friend class AudioEventDescription;
    friend class AudioBus;
    std::uint32_t slot_ = 0;  // 1-based; 0 is no instance
    std::uint64_t serial_ = 0;
};

class AudioBus {
public:
    AudioBus() = default;
    bool isValid() const;
    std::string path() const;
    bool setVolume(float volume);
    bool getVolume(float& volume) const;
    bool setMute(bool mute);
    bool setPaused(bool paused);
    /// Stops every instance on this bus and the buses below it.
    bool stopAllEvents(AudioStopMode mode);

private:
    friend class AudioSystem;
    std::uint32_t index_ = 0;  // 1-based
    std::uint32_t generation_ = 0;
};

enum class AudioOutputKind {
    /// No output: instances play on their own clocks in silence.
    None,
    /// The system's default (or named) playback device.
    Device,
    /// An offline mix advanced by each update's delta and written to `wavePath` on Shutdown.
    WaveFile,
    /// An offline mix pulled by RenderOutput.
    Buffer,
};

struct AudioOutputSettings {
    AudioOutputKind kind = AudioOutputKind::Device;
    int sampleRate = 48000;
    std::string deviceName;
    std::string wavePath;
};

/// One operation on the audio layer, for listeners that trace or record what is asked of it.
struct AudioCall {
    /// "LoadBank", "GetEvent", "IsOneshot", "Is3D", "CreateInstance", "Start", "Stop", "Release",
    /// "SetParameter", "SetProperty", "Set3DAttributes", "Attach", "Detach", "LoadSampleData". Reported after
    /// the operation has taken effect.
    std::string operation;
    /// Event path (bank path for LoadBank, bus path for bus calls).
    std::string path;
    /// Serial of the instance concerned, 0 for none.
    std::uint64_t instance = 0;
    /// Parameter name, stop mode ("AllowFadeout", "Immediate") or property name.
    std::string name;
    float value = 0.0f;
};

class AudioSystem {
public:
    /// Opens the output. False, with a warning, when it cannot be opened: the layer then runs
    /// without output. An output already open is shut down first.
    static bool Initialize(const AudioOutputSettings& settings);
    /// Stops every instance and closes the output (a WaveFile output writes its file here).
    static void Shutdown();
    static AudioOutputKind outputKind();
    /// Sample rate of the open output, 0 without one.
    static int outputSampleRate();

    /// Loads the bank data asset at `path` and adds its events and buses. False (logged) when it
    /// is missing, invalid, or defines an event path that is already loaded.
    static bool LoadBank(std::string_view path);
    /// Adds the events and buses of a bank built in code (validated first).
    static bool AddBank(const AudioBank& bank, const std::string& name = "(code)");
    /// The description of `path`; invalid (warned once per path) when no loaded bank has it.
    static AudioEventDescription GetEvent(std::string_view path);
    /// The bus of `path` (declared by a bank or named by an event); invalid otherwise.
    static AudioBus GetBus(std::string_view path);

    static void SetListenerAttributes(const Audio3DAttributes& attributes);
    static Audio3DAttributes listenerAttributes();
    /// World pose of a node as 3D attributes (no velocity).
    static Audio3DAttributes To3DAttributes(const Node& node);
    /// The instance follows the node's world pose on every update until it is detached, the node
    /// is destroyed or the instance is freed.
    static void AttachInstanceToNode(const AudioEventInstance& instance, Node* node);
    static void DetachInstanceFromNode(const AudioEventInstance& instance);

    /// Advances every instance by `deltaTime` seconds of real time: attachments, fades, ends of
    /// one-shots, freeing of released instances, then the output (an offline WaveFile mix renders
    /// this many seconds). Runs by itself at the end of every engine frame with the unscaled delta.
    static void Update(float deltaTime);
    /// Buffer output only: mixes `frames` stereo frames into `out` (2 * frames samples); answers
    /// the frames written (0 without a Buffer output).
    static int RenderOutput(std::int16_t* out, int frames);
    /// WaveFile output: the mix so far.
    static const PcmData* recordedOutput();

    /// Instances not yet freed.
    static int liveInstanceCount();

    static std::uint64_t AddCallListener(std::function<void(const AudioCall&)> listener);
    static void RemoveCallListener(std::uint64_t id);

    /// Frees every instance, bank and bus, closes the output and forgets the listener position.
    /// Runs on PlayerLoop::Reset.
    static void Reset();

private:
    friend class AudioEventDescription;
    friend class AudioEventInstance;
    friend class AudioBus;
};

}  // namespace engine
