/*
 * Keeps the loaded events, their instances and the bus tree in one shared AudioState, and carries
 * out the calls made through the public handles. AddBank turns definitions into descriptions,
 * createInstance takes a slot for an instance, and start and stop only change that slot's state.
 * Update, run at the end of each frame, moves the clocks, finishes sounds, frees released
 * instances and then lets SyncOutput bring the output's sources in line. The clocks run without an
 * output too, so playback states behave the same when nothing is heard. Handles hold an index plus
 * a generation or serial, and calls on an outdated handle fail.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/detail/audio_output.h"
#include "engine/detail/runtime.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/wav_file.h"

namespace engine {

namespace {

// The decoded audio stays here while the output comes and goes; buffer is the output's own id for
// it, and 0 means there is none.
struct Sample {
    std::string path;
    std::shared_ptr<const PcmData> pcm;
    std::uint32_t buffer = 0;
};

// A loaded event. Instances refer to it by index, so entries are appended and stay in place until
// Reset clears the whole list.
struct Description {
    AudioEventDefinition def;
    std::string bank;
    std::uint32_t generation = 0;
    int bus = -1;
    std::vector<Sample> samples;
    AudioLoadingState loading = AudioLoadingState::Unloaded;
    // Belongs to the event, not to an instance, so all instances of the event move through the
    // same playlist.
    std::size_t nextSample = 0;
};

// One slot of the instance table. Slots are reused, and serial tells the present user of a slot
// from earlier ones.
struct Instance {
    bool used = false;
    std::uint64_t serial = 0;
    std::size_t description = 0;
    AudioPlaybackState state = AudioPlaybackState::Stopped;
    // Set by release(): Update frees the slot once the state is Stopped.
    bool released = false;
    // Started since the last update: its first update does not advance it, so the clock and the
    // mix both begin with the update that follows the start.
    bool justStarted = false;
    bool paused = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    // Current values, in the same order as the parameters of the event's definition.
    std::vector<float> parameters;
    Audio3DAttributes attributes;
    float minDistance = 1.0f;
    float maxDistance = 20.0f;
    // Index into the description's loaded samples, or -1 when there is nothing to play.
    int sample = -1;
    float position = 0.0f;
    // Fade-out factor: 1 at full level, falling to 0 while the state is Stopping.
    float fade = 1.0f;
    bool attached = false;
    Ref<Node> attachedTo;
    // Id of the output's playing source; 0 while the output has none for this instance.
    std::uint32_t source = 0;
};

struct Bus {
    std::string path;
    // Index of the bus above, or -1 for the master bus.
    int parent = -1;
    float volume = 1.0f;
    bool mute = false;
    bool paused = false;
};

struct AudioState {
    // Raised by Reset, so that event and bus handles from before it no longer match.
    std::uint32_t generation = 1;
    std::vector<Description> descriptions;
    std::map<std::string, std::size_t, std::less<>> byPath;
    std::set<std::string, std::less<>> warnedMissing;
    std::vector<Instance> instances;
    std::vector<std::size_t> freeSlots;
    std::uint64_t nextSerial = 1;
    std::vector<Bus> buses;
    std::map<std::string, std::size_t, std::less<>> busByPath;
    Audio3DAttributes listener;
    AudioOutputSettings settings;
    std::unique_ptr<detail::AudioOutput> output;
    PcmData recorded;
    // Seconds mixed into `recorded` so far: frames are counted from the sum, so steps whose length
    // is no whole number of frames neither drift nor lose frames.
    double recordedSeconds = 0.0;
    std::vector<std::pair<std::uint64_t, std::function<void(const AudioCall&)>>> callListeners;
    std::uint64_t nextListener = 1;
};

AudioState& S() {
    // Never destroyed: owners of handles (actions in static pools, emitters) may let go of their
    // instances during static destruction.
    static AudioState& state = *new AudioState();
    // The first use of the audio state registers the handlers, once. From then on Update runs at
    // each frame end, with the unscaled frame time.
    static const bool hooked = [] {
        detail::ResetHandlers().push_back([] { AudioSystem::Reset(); });
        detail::FrameEndHandlers().push_back([] { AudioSystem::Update(Time::unscaledDeltaTime()); });
        return true;
    }();
    (void)hooked;
    return state;
}

void Notify(const char* operation, std::string_view path, std::uint64_t instance = 0,
            std::string_view name = {}, float value = 0.0f) {
    AudioState& s = S();
    // Without listeners no AudioCall is built, which spares the string copies.
    if (s.callListeners.empty()) return;
    const AudioCall call{operation, std::string(path), instance, std::string(name), value};
    // The copy also means that a listener removed during this round can still receive the present
    // call.
    auto listeners = s.callListeners;  // a listener may remove itself
    for (auto& [id, listener] : listeners) listener(call);
}

// Handles count from 1, so a default index of 0 means no event: index 3 refers to descriptions[2].
// The pointer is good only until descriptions grows or is cleared.
Description* FindDescription(std::uint32_t index, std::uint32_t generation) {
    AudioState& s = S();
    if (index == 0 || index > s.descriptions.size()) return nullptr;
    Description& d = s.descriptions[index - 1];
    return d.generation == generation ? &d : nullptr;
}

Instance* FindInstance(std::uint32_t slot, std::uint64_t serial) {
    AudioState& s = S();
    if (slot == 0 || slot > s.instances.size()) return nullptr;
    Instance& i = s.instances[slot - 1];
    // Serials are not handed out twice, not even after Reset, so a handle to a freed instance does
    // not reach the one that took over its slot.
    return i.used && i.serial == serial ? &i : nullptr;
}

// Cuts the last part off a path: "bus:/SFX/Hero" has its last slash at index 8 and gives
// "bus:/SFX", while "bus:/SFX" has it at index 4, inside the prefix, and gives "bus:/". The master
// bus gives an empty string, which ends the recursion in EnsureBus.
std::string ParentBusPath(const std::string& path) {
    if (path == "bus:/") return {};
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos || cut < 4) return "bus:/";
    if (cut == 4) return "bus:/";
    return path.substr(0, cut);
}

// Returns the index of the bus and creates it with its missing ancestors if needed. A parent is
// added before its child, so parent indices are always the smaller ones and every walk up the tree
// ends at -1.
int EnsureBus(const std::string& path) {
    AudioState& s = S();
    if (auto it = s.busByPath.find(path); it != s.busByPath.end()) return static_cast<int>(it->second);
    const std::string parentPath = ParentBusPath(path);
    const int parent = parentPath.empty() ? -1 : EnsureBus(parentPath);
    s.buses.push_back({path, parent, 1.0f, false, false});
    // Taken after the recursive call, which may have added buses of its own.
    const std::size_t index = s.buses.size() - 1;
    s.busByPath.emplace(path, index);
    return static_cast<int>(index);
}

// A bus counts as being under itself.
bool IsUnder(int bus, int ancestor) {
    const AudioState& s = S();
    for (int b = bus; b >= 0; b = s.buses[static_cast<std::size_t>(b)].parent)
        if (b == ancestor) return true;
    return false;
}

const Description& DescriptionOf(const Instance& i) {
    return S().descriptions[i.description];
}

// A sound that is fading out is still active: it keeps its source and its clock runs on.
bool Active(const Instance& i) {
    return i.state == AudioPlaybackState::Playing || i.state == AudioPlaybackState::Stopping;
}

// Scale of each bus from the snapshots that play now.
std::vector<float> SnapshotScales() {
    const AudioState& s = S();
    // One factor per bus, with the same indices as buses; 1 leaves the bus as it is.
    std::vector<float> scale(s.buses.size(), 1.0f);
    for (const Instance& i : s.instances) {
        if (!i.used || !Active(i)) continue;
        const Description& d = DescriptionOf(i);
        if (!d.def.isSnapshot()) continue;
        for (const auto& entry : d.def.snapshotBuses) {
            auto it = s.busByPath.find(entry.bus);
            // Snapshots on the same bus multiply: 0.5 and 0.4 together leave 0.2. An entry for a
            // bus that no event or bank has created is ignored.
            if (it != s.busByPath.end()) scale[it->second] *= entry.volume;
        }
    }
    return scale;
}

// Multiplies the volumes from the bus up to the master. With 0.5 on "bus:/SFX/Hero", 0.8 on
// "bus:/SFX" and 1 on the master the result is 0.4; a muted bus anywhere on the way makes it 0.
float BusGain(int bus, const std::vector<float>& snapshot) {
    const AudioState& s = S();
    float gain = 1.0f;
    for (int b = bus; b >= 0; b = s.buses[static_cast<std::size_t>(b)].parent) {
        const Bus& entry = s.buses[static_cast<std::size_t>(b)];
        gain *= entry.mute ? 0.0f : entry.volume * snapshot[static_cast<std::size_t>(b)];
    }
    return gain;
}

// A paused ancestor pauses everything below it.
bool BusPaused(int bus) {
    const AudioState& s = S();
    for (int b = bus; b >= 0; b = s.buses[static_cast<std::size_t>(b)].parent)
        if (s.buses[static_cast<std::size_t>(b)].paused) return true;
    return false;
}

// Factor of the parameters that drive `target`.
float ParameterFactor(const Instance& i, AudioParameterTarget target) {
    const auto& defs = DescriptionOf(i).def.parameters;
    float factor = 1.0f;
    // Several parameters may drive the same target; their factors multiply, and with none the
    // result is 1.
    for (std::size_t p = 0; p < defs.size(); ++p) {
        const AudioParameterDefinition& def = defs[p];
        if (def.target != target) continue;
        // The place of the value in its range, from 0 to 1. For a range of 0 to 10 with factors
        // from 0.5 to 1.5, the value 2.5 gives t = 0.25 and a factor of 0.75. Validate has made
        // sure that the divisor is above 0.
        const float t = (i.parameters[p] - def.minimum) / (def.maximum - def.minimum);
        factor *= def.from + (def.to - def.from) * t;
    }
    return factor;
}

// Used for the clock in Update as well as for the source, so that a sound played at pitch 2 also
// reaches its end in half the time.
float EffectivePitch(const Instance& i) {
    return DescriptionOf(i).def.pitch * i.pitch * ParameterFactor(i, AudioParameterTarget::Pitch);
}

// Length in seconds at pitch 1; 0 when no sample is chosen.
float SampleLength(const Instance& i) {
    const Description& d = DescriptionOf(i);
    if (i.sample < 0 || i.sample >= static_cast<int>(d.samples.size())) return 0.0f;
    const auto& pcm = d.samples[static_cast<std::size_t>(i.sample)].pcm;
    return pcm ? pcm->seconds() : 0.0f;
}

void StopSource(Instance& i) {
    if (i.source != 0 && S().output) S().output->Stop(i.source);
    i.source = 0;
}

// The fade goes back to 1 so that a finished fade-out does not mute the next start. The slot
// itself stays in use: only FreeInstance gives it back.
void StopNow(Instance& i) {
    i.state = AudioPlaybackState::Stopped;
    i.fade = 1.0f;
    StopSource(i);
}

// The source must be stopped first, because the assignment wipes its id. The slot keeps its place
// in the table, as handles and other instances depend on the indices.
void FreeInstance(std::size_t slot) {
    Instance& i = S().instances[slot];
    StopSource(i);
    i = Instance();
    S().freeSlots.push_back(slot);
}

void CreateBuffers(Description& d) {
    AudioState& s = S();
    if (!s.output) return;
    for (Sample& sample : d.samples) {
        // Existing buffers are kept, so the call can be repeated, as when samples are loaded first
        // and the output is opened later.
        if (sample.buffer != 0 || !sample.pcm) continue;
        sample.buffer = s.output->CreateBuffer(*sample.pcm);
        if (sample.buffer == 0) Debug::LogWarning("Audio: the output refused sample '" + sample.path + "'");
    }
}

// Sources that play these buffers are stopped beforehand by the callers. The ids go back to 0 even
// without an output, which lets CreateBuffers fill them again.
void DeleteBuffers(Description& d) {
    AudioState& s = S();
    for (Sample& sample : d.samples) {
        if (sample.buffer != 0 && s.output) s.output->DeleteBuffer(sample.buffer);
        sample.buffer = 0;
    }
}

// Reads all sample files of the event once. A failed load is remembered as Error and not tried
// again until unloadSampleData sets the state back, so a missing file is not read and logged anew
// at each start.
bool LoadSamples(Description& d) {
    if (d.loading == AudioLoadingState::Loaded) return true;
    if (d.loading == AudioLoadingState::Error) return false;
    d.loading = AudioLoadingState::Loading;
    std::vector<Sample> loaded;
    bool ok = true;
    for (const std::string& path : d.def.samples) {
        Sample sample;
        sample.path = path;
        std::string reason;
        // The path has to pass IsSafeResourcePath before it is resolved at all; a refused path
        // becomes an empty one and is reported below like a missing file.
        const auto file = IsSafeResourcePath(path, &reason) ? Resources::FileInsideRoot(path, &reason)
                                                            : std::filesystem::path();
        if (file.empty()) {
            Debug::LogError("Audio: sample '" + path + "' of " + d.def.path + " is missing" +
                            (reason.empty() ? std::string() : ": " + reason));
            // The other samples are still loaded, so an event with one bad file can play the rest.
            // The list is then shorter than the one in the definition, which is why instance
            // indices refer to d.samples.
            ok = false;
            continue;
        }
        try {
            sample.pcm = std::make_shared<PcmData>(ReadWavFile(file.string()));
        } catch (const std::exception& e) {
            Debug::LogError("Audio: sample '" + path + "' of " + d.def.path + ": " + e.what());
            ok = false;
            continue;
        }
        loaded.push_back(std::move(sample));
    }
    d.samples = std::move(loaded);
    d.loading = ok ? AudioLoadingState::Loaded : AudioLoadingState::Error;
    // Does nothing while no output is open; Initialize makes the buffers later.
    CreateBuffers(d);
    return ok;
}

// Gathers what the output needs to know about one instance at this moment: the gain is the product
// of the event's volume, the instance's volume, the fade, the volume parameters and the bus chain.
detail::AudioSourceParams SourceParams(const Instance& i, const std::vector<float>& snapshot) {
    const Description& d = DescriptionOf(i);
    detail::AudioSourceParams p;
    p.gain = std::max(0.0f, d.def.volume * i.volume * i.fade *
                                ParameterFactor(i, AudioParameterTarget::Volume) * BusGain(d.bus, snapshot));
    p.pitch = std::clamp(EffectivePitch(i), 0.01f, 100.0f);
    p.relative = !d.def.is3D;
    p.position = i.attributes.position;
    p.velocity = i.attributes.velocity;
    // The distances come from the instance, which starts with those of the event and may have
    // changed them through setProperty.
    p.referenceDistance = i.minDistance;
    p.maxDistance = i.maxDistance;
    p.looping = !d.def.oneShot;
    return p;
}

// Makes the output match the instance table: stops sources of inactive instances, creates sources
// for newly started ones and updates the others. A WAVE file output then renders the mix for the
// elapsed time.
void SyncOutput(float dt) {
    AudioState& s = S();
    if (!s.output) return;
    // Worked out once for the whole pass, as it walks all instances.
    const std::vector<float> snapshot = SnapshotScales();
    for (Instance& i : s.instances) {
        if (!i.used) continue;
        if (!Active(i)) {
            StopSource(i);
            continue;
        }
        const Description& d = DescriptionOf(i);
        if (i.sample < 0 || i.sample >= static_cast<int>(d.samples.size())) continue;
        const auto params = SourceParams(i, snapshot);
        // A new source begins at the instance's clock. If Play gives back 0, the next update asks
        // again from wherever the clock is by then.
        if (i.source == 0) {
            i.source =
                s.output->Play(d.samples[static_cast<std::size_t>(i.sample)].buffer, params, i.position);
        } else {
            s.output->Apply(i.source, params);
        }
        // Set on each pass, so a pause made on the instance or on a bus above it takes effect with
        // the next update.
        s.output->SetPaused(i.source, i.paused || BusPaused(d.bus));
    }
    s.output->SetListener(s.listener);
    if (s.settings.kind == AudioOutputKind::WaveFile && dt > 0.0f) {
        s.recordedSeconds += dt;
        // The frames to add are the rounded total less those already there. At 44100 Hz, steps of
        // 0.0001 s make totals of 4.41, 8.82 and 13.23 frames, so 4, 5 and 4 frames are rendered;
        // rounding each step alone would give 4 every time and fall behind.
        const long long target = std::llround(s.recordedSeconds * s.output->sampleRate());
        const long long frames = target - static_cast<long long>(s.recorded.frames());
        if (frames > 0) {
            const std::size_t at = s.recorded.samples.size();
            // Two values per frame, as the recording is stereo. The offset is taken before the
            // resize, since growing the vector may move its data.
            s.recorded.samples.resize(at + static_cast<std::size_t>(frames) * 2);
            s.output->Render(s.recorded.samples.data() + at, static_cast<int>(frames));
        }
    }
}

}  // namespace

// ---- descriptions ----------------------------------------------------------------------------

bool AudioEventDescription::isValid() const {
    return FindDescription(index_, generation_) != nullptr;
}

std::string AudioEventDescription::path() const {
    const Description* d = FindDescription(index_, generation_);
    return d ? d->def.path : std::string();
}

bool AudioEventDescription::isOneshot(bool& oneshot) const {
    Notify("IsOneshot", path());
    const Description* d = FindDescription(index_, generation_);
    if (!d) return false;
    // A snapshot is never reported as one-shot, even though oneShot is true by default, because it
    // lasts until it is stopped.
    oneshot = d->def.oneShot && !d->def.isSnapshot();
    return true;
}

bool AudioEventDescription::is3D(bool& value) const {
    Notify("Is3D", path());
    const Description* d = FindDescription(index_, generation_);
    if (!d) return false;
    value = d->def.is3D;
    return true;
}

// Gives the distances of the event definition; those changed on a single instance are read with
// getProperty.
bool AudioEventDescription::getMinMaxDistance(float& minimum, float& maximum) const {
    const Description* d = FindDescription(index_, generation_);
    if (!d) return false;
    minimum = d->def.minDistance;
    maximum = d->def.maxDistance;
    return true;
}

bool AudioEventDescription::createInstance(AudioEventInstance& instance) const {
    // Cleared first, so that the caller's handle is empty if this fails. The instance it named
    // before is neither stopped nor released.
    instance.clearHandle();
    Description* d = FindDescription(index_, generation_);
    if (!d) return false;
    AudioState& s = S();
    std::size_t slot;
    // Freed slots are used again before the table grows.
    if (!s.freeSlots.empty()) {
        slot = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        s.instances.emplace_back();
        slot = s.instances.size() - 1;
    }
    // Taken only after the table may have grown, since growing moves the entries.
    Instance& i = s.instances[slot];
    i = Instance();
    i.used = true;
    i.serial = s.nextSerial++;
    i.description = index_ - 1;
    i.minDistance = d->def.minDistance;
    i.maxDistance = d->def.maxDistance;
    // Filled in the order of the definitions, because later code finds a value by the index of its
    // definition.
    for (const auto& p : d->def.parameters) i.parameters.push_back(p.defaultValue);
    instance.slot_ = static_cast<std::uint32_t>(slot + 1);
    instance.serial_ = i.serial;
    // Reported last, when the instance and the caller's handle are complete.
    Notify("CreateInstance", d->def.path, i.serial);
    return true;
}

bool AudioEventDescription::loadSampleData() const {
    Description* d = FindDescription(index_, generation_);
    if (!d) return false;
    const std::string path = d->def.path;
    // The outcome is not returned here: true only means that the handle was valid.
    // getSampleLoadingState tells whether the files could be read.
    LoadSamples(*d);
    Notify("LoadSampleData", path);
    return true;
}

bool AudioEventDescription::unloadSampleData() const {
    Description* d = FindDescription(index_, generation_);
    if (!d) return false;
    for (Instance& i : S().instances) {
        if (i.used && i.description == index_ - 1) {
            // Instances have to let go of their sources and sample indices before the buffers are
            // deleted and the list is emptied. They stay valid, and a later start() loads the
            // samples again.
            StopNow(i);
            i.sample = -1;
        }
    }
    DeleteBuffers(*d);
    d->samples.clear();
    d->loading = AudioLoadingState::Unloaded;
    return true;
}

bool AudioEventDescription::getSampleLoadingState(AudioLoadingState& state) const {
    const Description* d = FindDescription(index_, generation_);
    if (!d) return false;
    state = d->loading;
    return true;
}

int AudioEventDescription::instanceCount() const {
    if (!FindDescription(index_, generation_)) return 0;
    int count = 0;
    // Released instances count as well until Update has freed their slots.
    for (const Instance& i : S().instances) count += i.used && i.description == index_ - 1 ? 1 : 0;
    return count;
}

// ---- instances -------------------------------------------------------------------------------

bool AudioEventInstance::isValid() const {
    return FindInstance(slot_, serial_) != nullptr;
}

// Begins playback from position 0, also for an instance that is already playing or fading out.
// Only the state is set here; the source is created by SyncOutput in the next update.
bool AudioEventInstance::start() {
    Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    Description& d = S().descriptions[i->description];
    // Samples that were not loaded in advance are read from disk now, so the first start of an
    // event can take longer.
    LoadSamples(d);
    StopSource(*i);
    i->sample = -1;
    if (!d.samples.empty()) {
        // With three samples the sequential picks run 0, 1, 2 and then 3 % 3 = 0 again.
        std::size_t pick = d.nextSample % d.samples.size();
        if (d.def.playlist == AudioPlaylistMode::Random)
            pick = static_cast<std::size_t>(Random::Range(0, static_cast<int>(d.samples.size())));
        d.nextSample = pick + 1;
        i->sample = static_cast<int>(pick);
    }
    i->state = AudioPlaybackState::Playing;
    i->position = 0.0f;
    i->fade = 1.0f;
    i->justStarted = true;
    Notify("Start", d.def.path, serial_);
    return true;
}

// Fades out only if the caller allows it and the event has a fade time; otherwise the sound ends
// at once. Stopping an inactive instance changes nothing but still returns true and reports the
// call.
bool AudioEventInstance::stop(AudioStopMode mode) {
    Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    const Description& d = DescriptionOf(*i);
    // Copied before listeners run, so the reported path does not depend on the table any more.
    const std::string path = d.def.path;
    if (Active(*i)) {
        if (mode == AudioStopMode::AllowFadeout && d.def.fadeOut > 0.0f) {
            // Update lowers the fade from here on. An Immediate stop during the fade still cuts
            // the sound, since Stopping counts as active.
            i->state = AudioPlaybackState::Stopping;
        } else {
            StopNow(*i);
        }
    }
    Notify("Stop", path, serial_, mode == AudioStopMode::AllowFadeout ? "AllowFadeout" : "Immediate");
    return true;
}

// Gives the instance up without stopping it. The handle stays valid until the first update that
// finds the instance stopped, so a sound can be released right after its start and will still play
// to its end.
bool AudioEventInstance::release() {
    Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    i->released = true;
    Notify("Release", DescriptionOf(*i).def.path, serial_);
    return true;
}

bool AudioEventInstance::getPlaybackState(AudioPlaybackState& state) const {
    const Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    state = i->state;
    return true;
}

bool AudioEventInstance::getDescription(AudioEventDescription& description) const {
    const Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    description.index_ = static_cast<std::uint32_t>(i->description + 1);
    description.generation_ = S().descriptions[i->description].generation;
    return true;
}

bool AudioEventInstance::setParameterByName(std::string_view name, float value) {
    Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    const auto& defs = DescriptionOf(*i).def.parameters;
    bool found = false;
    for (std::size_t p = 0; p < defs.size() && !found; ++p) {
        if (defs[p].name != name) continue;
        // Values are held to the defined range, 1.7 becoming 1 in a range of 0 to 1, and NaN or
        // infinity falls back to the default. ParameterFactor depends on this to stay between the
        // two factors.
        i->parameters[p] =
            std::isfinite(value) ? std::clamp(value, defs[p].minimum, defs[p].maximum) : defs[p].defaultValue;
        found = true;
    }
    // Listeners get the value as passed in, before clamping, and hear of unknown names too.
    Notify("SetParameter", DescriptionOf(*i).def.path, serial_, name, value);
    return found;
}

bool AudioEventInstance::getParameterByName(std::string_view name, float& value) const {
    const Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    const auto& defs = DescriptionOf(*i).def.parameters;
    for (std::size_t p = 0; p < defs.size(); ++p) {
        if (defs[p].name != name) continue;
        value = i->parameters[p];
        return true;
    }
    return false;
}

bool AudioEventInstance::setProperty(AudioEventProperty property, float value) {
    Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    const bool minimum = property == AudioEventProperty::MinimumDistance;
    const bool accepted = std::isfinite(value) && value > 0.0f;
    // A refused value leaves the old distance in place, while the call below is reported either
    // way.
    if (accepted) (minimum ? i->minDistance : i->maxDistance) = value;
    Notify("SetProperty", DescriptionOf(*i).def.path, serial_,
           minimum ? "MinimumDistance" : "MaximumDistance", value);
    return accepted;
}

bool AudioEventInstance::getProperty(AudioEventProperty property, float& value) const {
    const Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    value = property == AudioEventProperty::MinimumDistance ? i->minDistance : i->maxDistance;
    return true;
}

bool AudioEventInstance::set3DAttributes(const Audio3DAttributes& attributes) {
    Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    i->attributes = attributes;
    Notify("Set3DAttributes", DescriptionOf(*i).def.path, serial_);
    return true;
}

bool AudioEventInstance::get3DAttributes(Audio3DAttributes& attributes) const {
    const Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    attributes = i->attributes;
    return true;
}

// This volume multiplies the event's own and does not replace it. A negative or non-finite value
// returns false and changes nothing.
bool AudioEventInstance::setVolume(float volume) {
    Instance* i = FindInstance(slot_, serial_);
    if (!i || !std::isfinite(volume) || volume < 0.0f) return false;
    i->volume = volume;
    return true;
}

// Multiplies the event's pitch, and must be above 0 so that the clock keeps moving forward.
bool AudioEventInstance::setPitch(float pitch) {
    Instance* i = FindInstance(slot_, serial_);
    if (!i || !std::isfinite(pitch) || pitch <= 0.0f) return false;
    i->pitch = pitch;
    return true;
}

// Pausing leaves the playback state alone: a paused instance still reads as Playing or Stopping
// while its clock and fade stand still.
bool AudioEventInstance::setPaused(bool paused) {
    Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    i->paused = paused;
    return true;
}

// For a looping event the position wraps at the end of the sample, so it is not the total time
// played.
bool AudioEventInstance::getTimelinePosition(float& seconds) const {
    const Instance* i = FindInstance(slot_, serial_);
    if (!i) return false;
    seconds = i->position;
    return true;
}

// ---- buses -----------------------------------------------------------------------------------

namespace {
Bus* FindBus(std::uint32_t index, std::uint32_t generation) {
    AudioState& s = S();
    // Buses carry no generation of their own: they are removed only by Reset, all together, so the
    // shared number is enough.
    if (index == 0 || index > s.buses.size() || generation != s.generation) return nullptr;
    return &s.buses[index - 1];
}
}  // namespace

bool AudioBus::isValid() const {
    return FindBus(index_, generation_) != nullptr;
}

std::string AudioBus::path() const {
    const Bus* b = FindBus(index_, generation_);
    return b ? b->path : std::string();
}

bool AudioBus::setVolume(float volume) {
    Bus* b = FindBus(index_, generation_);
    if (!b || !std::isfinite(volume) || volume < 0.0f) return false;
    b->volume = volume;
    return true;
}

bool AudioBus::getVolume(float& volume) const {
    const Bus* b = FindBus(index_, generation_);
    if (!b) return false;
    volume = b->volume;
    return true;
}

// Kept apart from the volume, so unmuting brings the earlier level back.
bool AudioBus::setMute(bool mute) {
    Bus* b = FindBus(index_, generation_);
    if (!b) return false;
    b->mute = mute;
    return true;
}

bool AudioBus::setPaused(bool paused) {
    Bus* b = FindBus(index_, generation_);
    if (!b) return false;
    b->paused = paused;
    return true;
}

// Stops the events on this bus and on all buses below it. Every chain ends at the master bus, so
// "bus:/" reaches every instance.
bool AudioBus::stopAllEvents(AudioStopMode mode) {
    Bus* b = FindBus(index_, generation_);
    if (!b) return false;
    const int bus = static_cast<int>(index_ - 1);
    AudioState& s = S();
    // Goes by index because stop() calls listeners, and one that creates an instance may make the
    // table grow and move.
    for (std::size_t slot = 0; slot < s.instances.size(); ++slot) {
        Instance& i = s.instances[slot];
        if (!i.used || !IsUnder(DescriptionOf(i).bus, bus)) continue;
        AudioEventInstance handle;
        handle.slot_ = static_cast<std::uint32_t>(slot + 1);
        handle.serial_ = i.serial;
        // Going through a handle gives each instance the same fade handling and the same report as
        // a direct stop.
        handle.stop(mode);
    }
    return true;
}

// ---- system ----------------------------------------------------------------------------------

bool AudioSystem::Initialize(const AudioOutputSettings& settings) {
    // Closes any earlier output first, which stops the sounds and, for a WAVE file output, writes
    // the recording.
    Shutdown();
    AudioState& s = S();
    s.settings = settings;
    if (settings.kind == AudioOutputKind::None) return true;
    if (settings.kind == AudioOutputKind::WaveFile && settings.wavePath.empty()) {
        Debug::LogWarning("Audio: a WAVE file output needs a file path; running without output");
        // After a failure the system runs on without output: instances can still be created and
        // started, and their clocks advance.
        s.settings.kind = AudioOutputKind::None;
        return false;
    }
    std::string error;
    s.output = detail::AudioOutput::Open(settings, error);
    if (!s.output) {
        Debug::LogWarning("Audio: " + error + "; running without output");
        s.settings.kind = AudioOutputKind::None;
        return false;
    }
    // Each output starts an empty recording. recordedSeconds has to restart with it, since
    // SyncOutput compares the two.
    s.recorded = PcmData();
    s.recorded.sampleRate = s.output->sampleRate();
    s.recorded.channels = 2;
    s.recordedSeconds = 0.0;
    // Samples loaded before the output was opened get their buffers now.
    for (Description& d : s.descriptions) CreateBuffers(d);
    return true;
}

void AudioSystem::Shutdown() {
    AudioState& s = S();
    // The order matters: sources stop before their buffers are deleted, and both need the output,
    // which is closed last. Events, decoded samples and instance slots survive, so a later
    // Initialize can go on with them.
    for (Instance& i : s.instances) {
        if (i.used) StopNow(i);
    }
    for (Description& d : s.descriptions) DeleteBuffers(d);
    if (s.settings.kind == AudioOutputKind::WaveFile && s.output) {
        // A failed write is only logged, so the rest of the shutdown still takes place.
        try {
            WriteWavFile(s.settings.wavePath, s.recorded);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Audio: the mix could not be written: ") + e.what());
        }
    }
    s.output.reset();
    s.settings = AudioOutputSettings();
    s.settings.kind = AudioOutputKind::None;
}

AudioOutputKind AudioSystem::outputKind() {
    return S().output ? S().settings.kind : AudioOutputKind::None;
}

int AudioSystem::outputSampleRate() {
    return S().output ? S().output->sampleRate() : 0;
}

// Adds all of a bank or nothing: both the validation and the search for paths already loaded come
// before the first change to the state.
bool AudioSystem::AddBank(const AudioBank& bank, const std::string& name) {
    AudioState& s = S();
    Notify("LoadBank", name);
    try {
        bank.Validate();
    } catch (const std::exception& e) {
        Debug::LogError("Audio: bank " + name + " is invalid: " + e.what());
        return false;
    }
    for (const auto& e : bank.events) {
        if (s.byPath.count(e.path) != 0) {
            Debug::LogError("Audio: bank " + name + " defines " + e.path + ", which is already loaded");
            return false;
        }
    }
    for (const auto& b : bank.buses) EnsureBus(b.path);
    // A bus that exists already takes over the volume given by this bank. An ancestor that was
    // created only because of a longer path stays at 1 unless a bank lists it.
    for (const auto& b : bank.buses) s.buses[static_cast<std::size_t>(EnsureBus(b.path))].volume = b.volume;
    for (const auto& e : bank.events) {
        Description d;
        d.def = e;
        d.bank = name;
        // Handles carry this number and match the entry only as long as it is equal.
        d.generation = s.generation;
        d.bus = EnsureBus(e.bus);
        s.descriptions.push_back(std::move(d));
        s.byPath.emplace(e.path, s.descriptions.size() - 1);
        // If the event was asked for too early and a warning was logged, it may be warned about
        // again after a Reset.
        s.warnedMissing.erase(e.path);
    }
    return true;
}

bool AudioSystem::LoadBank(std::string_view path) {
    AudioBank* bank = nullptr;
    try {
        bank = Resources::Load<AudioBank>(path);
    } catch (const std::exception& e) {
        Debug::LogError("Audio: bank " + std::string(path) + " could not be loaded: " + e.what());
        return false;
    }
    if (bank == nullptr) {
        Debug::LogError("Audio: bank " + std::string(path) + " does not exist");
        return false;
    }
    return AddBank(*bank, std::string(path));
}

AudioEventDescription AudioSystem::GetEvent(std::string_view path) {
    AudioState& s = S();
    Notify("GetEvent", path);
    AudioEventDescription d;
    auto it = s.byPath.find(path);
    if (it == s.byPath.end()) {
        // The set makes the warning appear once per path, even if the event is asked for in every
        // frame.
        if (s.warnedMissing.emplace(path).second)
            Debug::LogWarning("Audio: event " + std::string(path) + " is not in any loaded bank");
        // An empty handle: its calls return false instead of throwing.
        return d;
    }
    d.index_ = static_cast<std::uint32_t>(it->second + 1);
    d.generation_ = s.descriptions[it->second].generation;
    return d;
}

AudioBus AudioSystem::GetBus(std::string_view path) {
    AudioState& s = S();
    AudioBus bus;
    auto it = s.busByPath.find(path);
    // Unlike a missing event, an unknown bus is not logged.
    if (it == s.busByPath.end()) return bus;
    bus.index_ = static_cast<std::uint32_t>(it->second + 1);
    bus.generation_ = s.generation;
    return bus;
}

void AudioSystem::SetListenerAttributes(const Audio3DAttributes& attributes) {
    S().listener = attributes;
}

Audio3DAttributes AudioSystem::listenerAttributes() {
    return S().listener;
}

// The velocity keeps its default, because a single look at the node shows no movement; Update
// works it out for attached instances.
Audio3DAttributes AudioSystem::To3DAttributes(const Node& node) {
    Audio3DAttributes a;
    const Transform& t = node.transform();
    a.position = t.position();
    a.forward = t.forward();
    a.up = t.up();
    return a;
}

void AudioSystem::AttachInstanceToNode(const AudioEventInstance& instance, Node* node) {
    Instance* i = FindInstance(instance.slot_, instance.serial_);
    if (!i) return;
    i->attached = node != nullptr;
    i->attachedTo = node;
    // Copied at once, so the instance is at the node before the first update. A null node ends the
    // attachment and leaves the sound where it is.
    if (node != nullptr) i->attributes = To3DAttributes(*node);
    Notify("Attach", DescriptionOf(*i).def.path, i->serial, node ? node->name() : std::string());
}

void AudioSystem::DetachInstanceFromNode(const AudioEventInstance& instance) {
    Instance* i = FindInstance(instance.slot_, instance.serial_);
    if (!i) return;
    i->attached = false;
    i->attachedTo.reset();
    Notify("Detach", DescriptionOf(*i).def.path, i->serial);
}

// Advances everything by one step. For each slot it follows the node, moves the clock and fade,
// ends what is over and frees what was released; the output is brought in line after the loop,
// when all states are settled.
void AudioSystem::Update(float deltaTime) {
    AudioState& s = S();
    // A negative, NaN or infinite time counts as 0, so clocks and recording cannot run backwards
    // or break.
    const float dt = std::isfinite(deltaTime) && deltaTime > 0.0f ? deltaTime : 0.0f;
    for (std::size_t slot = 0; slot < s.instances.size(); ++slot) {
        Instance& i = s.instances[slot];
        if (!i.used) continue;
        if (i.attached) {
            if (Node* node = i.attachedTo.get()) {
                const Vector3 before = i.attributes.position;
                i.attributes = To3DAttributes(*node);
                // Distance moved per second: 1 unit in 0.5 s gives 2. A step of 0 would divide by
                // zero and so gives no velocity.
                i.attributes.velocity = dt > 0.0f ? (i.attributes.position - before) / dt : Vector3();
            } else {
                i.attached = false;  // the node is gone: the sound stays where it was
            }
        }
        if (Active(i)) {
            const Description& d = DescriptionOf(i);
            if (i.justStarted) {
                i.justStarted = false;
            } else if (!i.paused && !BusPaused(d.bus)) {
                i.position += dt * EffectivePitch(i);
                if (i.state == AudioPlaybackState::Stopping) {
                    // The divisor is above 0 because stop() enters Stopping only for events with a
                    // fade time. With fadeOut 2 and steps of 0.5 s the fade falls by 0.25 each
                    // time and ends on the fourth.
                    i.fade -= dt / d.def.fadeOut;
                    if (i.fade <= 0.0f) StopNow(i);
                }
                // A one-shot without a usable sample has length 0 and ends here at its first
                // advance. Snapshots are left out, since one without samples would otherwise end
                // just as quickly.
                if (Active(i) && d.def.oneShot && !d.def.isSnapshot() && i.position >= SampleLength(i))
                    StopNow(i);
                if (Active(i) && !d.def.oneShot) {
                    const float length = SampleLength(i);
                    // Keeps the remainder, so a step past the end is not lost: 2.3 s in a 2 s
                    // sample continues at 0.3 s. Length 0 is left out because fmod by 0 gives NaN.
                    if (length > 0.0f) i.position = std::fmod(i.position, length);
                }
            }
        }
        // Last in the loop, because freeing wipes the slot. An instance that was released but
        // never started is freed here too.
        if (i.released && i.state == AudioPlaybackState::Stopped) FreeInstance(slot);
    }
    // Runs even when dt is 0, so starts, stops and volume changes still reach the output.
    SyncOutput(dt);
}

// Lets the caller pull the mix from a Buffer output. It returns the number of frames written,
// which is 0 for other outputs or unusable arguments.
int AudioSystem::RenderOutput(std::int16_t* out, int frames) {
    AudioState& s = S();
    if (!s.output || s.settings.kind != AudioOutputKind::Buffer || out == nullptr || frames <= 0) return 0;
    s.output->Render(out, frames);
    return frames;
}

// Points at the live recording, which grows with later updates and is replaced by the next
// Initialize.
const PcmData* AudioSystem::recordedOutput() {
    AudioState& s = S();
    return s.output && s.settings.kind == AudioOutputKind::WaveFile ? &s.recorded : nullptr;
}

int AudioSystem::liveInstanceCount() {
    int count = 0;
    for (const Instance& i : S().instances) count += i.used ? 1 : 0;
    return count;
}

std::uint64_t AudioSystem::AddCallListener(std::function<void(const AudioCall&)> listener) {
    AudioState& s = S();
    // Ids start at 1 and are not reused, so removing an old id cannot hit a newer listener.
    const std::uint64_t id = s.nextListener++;
    s.callListeners.emplace_back(id, std::move(listener));
    return id;
}

void AudioSystem::RemoveCallListener(std::uint64_t id) {
    std::erase_if(S().callListeners, [id](const auto& entry) { return entry.first == id; });
}

void AudioSystem::Reset() {
    // Shutdown comes first, as it still needs the instances and descriptions to stop sources and
    // delete buffers.
    Shutdown();
    AudioState& s = S();
    s.instances.clear();
    s.freeSlots.clear();
    s.descriptions.clear();
    s.byPath.clear();
    s.warnedMissing.clear();
    s.buses.clear();
    s.busByPath.clear();
    s.listener = Audio3DAttributes();
    // Indices start over after this, so without a new generation an old handle could match an
    // unrelated event or bus. Call listeners and the serial counter are kept.
    ++s.generation;
}

}  // namespace engine
