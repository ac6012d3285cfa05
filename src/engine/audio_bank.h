// Authored audio data: event descriptions (path, sample files, one-shot and 3D flags, distances,
// fade-out, bus, parameters) and buses, grouped in banks ("$type": "AudioBank" data assets).
#pragma once

#include <string>
#include <vector>

#include "engine/asset.h"
#include "engine/field_visitor.h"

namespace engine {

/// What a parameter drives: nothing, the event's volume or its pitch (a factor from `from` at the
/// parameter's minimum to `to` at its maximum).
enum class AudioParameterTarget { None, Volume, Pitch };
FRAY_ENUM(AudioParameterTarget, {AudioParameterTarget::None, "None"},
          {AudioParameterTarget::Volume, "Volume"}, {AudioParameterTarget::Pitch, "Pitch"});

/// Which sample file a start picks when the event has several.
enum class AudioPlaylistMode { Sequential, Random };
FRAY_ENUM(AudioPlaylistMode, {AudioPlaylistMode::Sequential, "Sequential"},
          {AudioPlaylistMode::Random, "Random"});

struct AudioParameterDefinition {
    std::string name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    AudioParameterTarget target = AudioParameterTarget::None;
    float from = 1.0f;
    float to = 1.0f;

    void VisitFields(FieldVisitor& v);
};

/// A bus that a playing snapshot scales.
struct AudioSnapshotBus {
    std::string bus;
    float volume = 1.0f;

    void VisitFields(FieldVisitor& v);
};

struct AudioEventDefinition {
    /// "event:/..." for sounds, "snapshot:/..." for mixer snapshots.
    std::string path;
    /// Resource paths of WAVE files under the assets folder ("Audio/hit.wav").
    std::vector<std::string> samples;
    /// A one-shot event ends when its sample does; any other loops until it is stopped.
    bool oneShot = true;
    bool is3D = false;
    float minDistance = 1.0f;
    float maxDistance = 20.0f;
    float volume = 1.0f;
    float pitch = 1.0f;
    /// Seconds of fade when stopped with fade-out allowed; 0 stops at once.
    float fadeOut = 0.0f;
    std::string bus = "bus:/";
    AudioPlaylistMode playlist = AudioPlaylistMode::Sequential;
    std::vector<AudioParameterDefinition> parameters;
    /// Snapshots only: the buses scaled while the snapshot plays.
    std::vector<AudioSnapshotBus> snapshotBuses;

    bool isSnapshot() const { return path.rfind("snapshot:/", 0) == 0; }
    void VisitFields(FieldVisitor& v);
    /// Throws ArgumentException naming the first fault.
    void Validate() const;
};

struct AudioBusDefinition {
    /// "bus:/" is the master bus; "bus:/SFX/Hero" sits below "bus:/SFX".
    std::string path;
    float volume = 1.0f;

    void VisitFields(FieldVisitor& v);
};

class AudioBank : public Asset {
public:
    std::vector<AudioEventDefinition> events;
    std::vector<AudioBusDefinition> buses;

    void VisitFields(FieldVisitor& v) override;
    void OnAfterLoad() override { Validate(); }
    /// Every event and bus valid, no path twice.
    void Validate() const;
};

}  // namespace engine
