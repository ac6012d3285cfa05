/*
 * Hands the members of the audio definitions to a FieldVisitor by name and checks that their
 * values can be mixed. AudioBank::Validate runs the check of each event, then looks at the buses,
 * and refuses a path that occurs twice in either list; the bank's OnAfterLoad calls it. The first
 * failed check throws ArgumentException through Fault, so one message names one problem. The
 * mixing code relies on the ranges kept here, for instance when it divides by a parameter's
 * maximum minus its minimum.
 */
#include "engine/audio_bank.h"

#include <cmath>
#include <set>

#include "engine/exception.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

namespace engine {

void AudioParameterDefinition::VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("minimum", minimum);
    v.Field("maximum", maximum);
    v.Field("defaultValue", defaultValue);
    v.Field("target", target);
    v.Field("from", from);
    v.Field("to", to);
}

void AudioSnapshotBus::VisitFields(FieldVisitor& v) {
    v.Field("bus", bus);
    v.Field("volume", volume);
}

void AudioEventDefinition::VisitFields(FieldVisitor& v) {
    v.Field("path", path);
    v.Field("samples", samples);
    v.Field("oneShot", oneShot);
    v.Field("is3D", is3D);
    v.Field("minDistance", minDistance);
    v.Field("maxDistance", maxDistance);
    v.Field("volume", volume);
    v.Field("pitch", pitch);
    v.Field("fadeOut", fadeOut);
    v.Field("bus", bus);
    v.Field("playlist", playlist);
    v.Field("parameters", parameters);
    v.Field("snapshotBuses", snapshotBuses);
}

void AudioBusDefinition::VisitFields(FieldVisitor& v) {
    v.Field("path", path);
    v.Field("volume", volume);
}

void AudioBank::VisitFields(FieldVisitor& v) {
    v.Field("events", events);
    v.Field("buses", buses);
}

namespace {

[[noreturn]] void Fault(const std::string& message) {
    throw ArgumentException(message);
}

// Infinity would pass a plain f >= 0, so isfinite is tested too; NaN fails both.
bool NonNegative(float f) {
    return std::isfinite(f) && f >= 0.0f;
}

void CheckBusPath(const std::string& path, const std::string& where) {
    // With a start position of 0, rfind can match only at index 0, which makes this a prefix test.
    if (path.rfind("bus:/", 0) != 0) Fault(where + ": bus path '" + path + "' does not start with bus:/");
    // The master bus "bus:/" is 5 characters long and ends in a slash itself, so only longer paths
    // are tested: "bus:/SFX/" is refused, "bus:/" passes.
    if (path.size() > 5 && path.back() == '/') Fault(where + ": bus path '" + path + "' ends with /");
}

}  // namespace

void AudioEventDefinition::Validate() const {
    const bool event = path.rfind("event:/", 0) == 0;
    if (!event && !isSnapshot())
        Fault("event path '" + path + "' starts with neither event:/ nor snapshot:/");
    const std::string at = "event " + path;
    for (const auto& sample : samples) {
        std::string reason;
        if (!IsSafeResourcePath(sample, &reason)) Fault(at + ": sample '" + sample + "': " + reason);
    }
    if (!(std::isfinite(minDistance) && minDistance > 0.0f)) Fault(at + ": minDistance must be above 0");
    if (!(std::isfinite(maxDistance) && maxDistance >= minDistance))
        Fault(at + ": maxDistance must not be below minDistance");
    if (!NonNegative(volume)) Fault(at + ": volume must be a finite number of at least 0");
    if (!(std::isfinite(pitch) && pitch > 0.0f)) Fault(at + ": pitch must be above 0");
    if (!NonNegative(fadeOut)) Fault(at + ": fadeOut must be a finite number of at least 0");
    CheckBusPath(bus, at);
    // Names must be unique within an event because setParameterByName stops at the first
    // definition that matches.
    std::set<std::string> names;
    for (const auto& p : parameters) {
        if (p.name.empty()) Fault(at + ": a parameter has no name");
        if (!names.insert(p.name).second) Fault(at + ": parameter '" + p.name + "' is defined twice");
        // Strictly below: ParameterFactor divides by the difference of the two.
        if (!(std::isfinite(p.minimum) && std::isfinite(p.maximum) && p.minimum < p.maximum))
            Fault(at + ": parameter '" + p.name + "' needs a minimum below its maximum");
        // The default needs no isfinite test: NaN fails both comparisons, and an infinity lies
        // outside the finite range checked just above.
        if (!(p.defaultValue >= p.minimum && p.defaultValue <= p.maximum))
            Fault(at + ": parameter '" + p.name + "' has a default outside its range");
        if (!NonNegative(p.from) || !NonNegative(p.to))
            Fault(at + ": parameter '" + p.name + "' needs factors of at least 0");
        // Checking the two ends is enough, since a value interpolated between two factors above 0
        // stays above 0. A volume factor may be 0, which is silence.
        if (p.target == AudioParameterTarget::Pitch && (p.from <= 0.0f || p.to <= 0.0f))
            Fault(at + ": parameter '" + p.name + "' would take the pitch to 0");
    }
    for (const auto& b : snapshotBuses) {
        CheckBusPath(b.bus, at);
        if (!NonNegative(b.volume)) Fault(at + ": snapshot volume must be a finite number of at least 0");
    }
    if (!isSnapshot() && !snapshotBuses.empty()) Fault(at + ": only snapshots scale buses");
}

void AudioBank::Validate() const {
    std::set<std::string> paths;
    for (const auto& e : events) {
        e.Validate();
        // This covers duplicates inside one bank; AudioSystem::AddBank compares the paths with
        // those of banks added earlier.
        if (!paths.insert(e.path).second) Fault("event '" + e.path + "' is defined twice");
    }
    std::set<std::string> busPaths;
    for (const auto& b : buses) {
        CheckBusPath(b.path, "bus");
        if (!NonNegative(b.volume)) Fault("bus " + b.path + ": volume must be a finite number of at least 0");
        if (!busPaths.insert(b.path).second) Fault("bus '" + b.path + "' is defined twice");
    }
}

FRAY_REGISTER_TYPE(AudioBank, "AudioBank", "Engine/Audio Bank");

}  // namespace engine
