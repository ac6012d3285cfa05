/*
 * Plays an audio event for a state's action and looks after the one instance it holds. The data
 * object creates the action and supplies the event path through its container; Init resets a
 * reused action, Enter plays, and Exit may stop the sound. The action can also listen for the
 * machine's state completion to send a last set of parameters. Two tokens guard that subscription:
 * one tells whether the machine still exists, the other whether the action is still in the same
 * use.
 */
#include "presentation/sound_event_action.h"

#include <cctype>
#include <chrono>
#include <thread>

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/node.h"

// ---- container -------------------------------------------------------------------------------

engine::Node* SoundEventContainer::previewTransform() const {
    if (engine::Node* preview = m_previewTransform.get()) return preview;
    return &node();
}

void SoundEventContainer::VisitFields(engine::FieldVisitor& v) {
    AudioEventEmitter::VisitFields(v);
    v.Field("m_previewTransform", m_previewTransform);
}

namespace ActionPlayer {

namespace {

// Ignores case: "Snapshot:/x" matches, while "snap" is too short. The cast matters because tolower
// is undefined for negative char values.
bool StartsWithSnapshot(const std::string& path) {
    static constexpr std::string_view kWord = "snapshot";
    if (path.size() < kWord.size()) return false;
    for (std::size_t i = 0; i < kWord.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(path[i])) != kWord[i]) return false;
    }
    return true;
}

// The preload wait gives up after this many 1 ms sleeps rather than hang the loading thread.
constexpr int kPreloadWaitLimit = 5000;

}  // namespace

// ---- action ----------------------------------------------------------------------------------

SoundEventAction::~SoundEventAction() {
    // For a looping sound this reads AllowFadeout through the data pointer, so the data must
    // outlive the action.
    LetGo();
}

const BaseActionData* SoundEventAction::actionData() const {
    return data;
}

std::string SoundEventAction::Event() const {
    return data ? data->Event() : std::string();
}

bool SoundEventAction::AllowFadeout() const {
    const SoundEventContainer* c = data ? data->soundContainer.get() : nullptr;
    return c != nullptr && c->AllowFadeout;
}

bool SoundEventAction::OverrideAttenuation() const {
    const SoundEventContainer* c = data ? data->soundContainer.get() : nullptr;
    return c != nullptr && c->OverrideAttenuation;
}

float SoundEventAction::OverrideMinDistance() const {
    const SoundEventContainer* c = data ? data->soundContainer.get() : nullptr;
    return c ? c->OverrideMinDistance : 0.0f;
}

float SoundEventAction::OverrideMaxDistance() const {
    const SoundEventContainer* c = data ? data->soundContainer.get() : nullptr;
    return c ? c->OverrideMaxDistance : 0.0f;
}

void SoundEventAction::LetGo() {
    // The instance belongs to the action: when the action is reused or goes, nobody else would ever
    // free it. A one-shot plays out; a looping sound would never end, so it is stopped.
    if (instance.isValid()) {
        bool oneShot = false;
        // A failed query counts like a one-shot: the instance is released without a stop.
        if (eventDescription.isOneshot(oneShot) && !oneShot)
            instance.stop(AllowFadeout() ? engine::AudioStopMode::AllowFadeout
                                         : engine::AudioStopMode::Immediate);
        instance.release();
    }
    instance.clearHandle();
}

void SoundEventAction::Init() {
    // Must come before the description is reset, because LetGo asks it whether the sound is a
    // one-shot.
    LetGo();
    eventDescription = engine::AudioEventDescription();
    keepInstance = false;
    isPlaying = false;
    // A handler left by an earlier use sees its token expire.
    m_subscribedMachine = nullptr;
    m_subscribedAlive.reset();
    m_onStateComplete = 0;
    // Replacing the token destroys the old one, so a handler still in a machine's list finds its
    // weak copy expired and does nothing.
    m_life = std::make_shared<int>(0);
}

void SoundEventAction::Play() {
    const std::string path = Event();
    if (path.empty()) return;
    // Looked up once and then reused by later plays until Init clears it.
    if (!eventDescription.isValid()) eventDescription = engine::AudioSystem::GetEvent(path);
    bool oneShot = false;
    // For a snapshot path oneShot stays false, so a valid instance is started again instead of
    // being replaced.
    if (!StartsWithSnapshot(path)) eventDescription.isOneshot(oneShot);
    bool is3D = false;
    eventDescription.is3D(is3D);
    if (!instance.isValid()) instance.clearHandle();
    if (oneShot && instance.isValid()) {
        // A one-shot sound gets a new instance for every play.
        instance.release();
        instance.clearHandle();
    }
    // A looping instance that is still valid is reused, so entering again does not layer a second
    // copy over it.
    if (!instance.isValid()) eventDescription.createInstance(instance);
    StateMachine* machine = stateMachine();
    engine::Node* unit = machine ? machine->node() : nullptr;
    if (is3D && unit != nullptr) {
        // The position is set even when Dettach is true; the sound then stays where the unit stood
        // at this moment.
        instance.set3DAttributes(engine::AudioSystem::To3DAttributes(*unit));
        if (!data->Dettach) engine::AudioSystem::AttachInstanceToNode(instance, unit);
    }
    // Values are read afresh for each play and set before start, so the sound begins with them. If
    // a value is missing, the created instance stays in the member, where Stop or LetGo releases
    // it.
    for (const auto& p : data->parameters) {
        if (!p.value)
            throw engine::NullReferenceException("the value of sound parameter '" + p.name + "' is missing");
        instance.setParameterByName(p.name, p.value->GetValue(variableTable()));
    }
    if (is3D && OverrideAttenuation()) {
        instance.setProperty(engine::AudioEventProperty::MinimumDistance, OverrideMinDistance());
        instance.setProperty(engine::AudioEventProperty::MaximumDistance, OverrideMaxDistance());
    }
    instance.start();
    // This flag feeds ShouldLoop and is cleared by state completion, not by the sound ending.
    // IsPlaying() asks the audio system instead.
    isPlaying = true;
}

void SoundEventAction::Enter() {
    Play();
    if (data->loopInstance) keepInstance = true;
    if (data->triggerOnStateComplete) {
        // An action entered again may still hold its earlier subscription; without this the
        // handler would be in the list twice.
        Unsubscribe();
        if (StateMachine* machine = stateMachine()) {
            std::weak_ptr<int> life = m_life;
            m_subscribedMachine = machine;
            m_subscribedAlive = machine->aliveToken();
            m_onStateComplete = machine->onStateComplete.Add([this, life](State* last, State* next) {
                if (!life.expired()) OnStateComplete(last, next);
            });
        }
    }
}

void SoundEventAction::Unsubscribe() {
    // The machine is a raw pointer, so it is touched only while its token lives. Clearing the
    // fields makes a second call harmless.
    if (m_subscribedMachine != nullptr && !m_subscribedAlive.expired())
        m_subscribedMachine->onStateComplete.Remove(m_onStateComplete);
    m_subscribedMachine = nullptr;
    m_subscribedAlive.reset();
    m_onStateComplete = 0;
}

void SoundEventAction::Exit() {
    // With interruptFrame 10, leaving at frame 4 stops the sound and leaving at frame 10 does not;
    // with 0 it always stops. A sound left running stays in the member, to be handled by the next
    // Play, Stop or LetGo.
    if (data->interruptFrame <= 0 || frame() < data->interruptFrame) Stop();
    // Past the interrupt frame the sound goes on by itself.
}

void SoundEventAction::Stop() {
    if (!instance.isValid()) return;
    instance.stop(AllowFadeout() ? engine::AudioStopMode::AllowFadeout : engine::AudioStopMode::Immediate);
    instance.release();
    // With the handle cleared, a second Stop returns at its first line.
    instance.clearHandle();
}

void SoundEventAction::OnStateComplete(State* /*last*/, State* /*next*/) {
    isPlaying = false;
    // Runs inside the machine's raise, which guards nothing: a failing source is logged and skipped.
    for (const auto& p : data->stateCompleteParameters) {
        // A missing value is skipped here, whereas Play throws for it.
        if (!p.value) continue;
        engine::GuardedCall("a sound parameter source",
                            [&] { instance.setParameterByName(p.name, p.value->GetValue(variableTable())); });
    }
    // Comes last because it removes the very handler that is running. Each subscription thus
    // serves one completion, until Enter subscribes again.
    Unsubscribe();
}

void SoundEventAction::SetParameter(const std::string& name, float value) {
    if (instance.isValid()) instance.setParameterByName(name, value);
}

bool SoundEventAction::IsPlaying() const {
    engine::AudioPlaybackState state = engine::AudioPlaybackState::Stopped;
    // Any state other than Stopped counts as playing; an invalid description or a failed query
    // gives false.
    return eventDescription.isValid() && instance.getPlaybackState(state) &&
           state != engine::AudioPlaybackState::Stopped;
}

void SoundEventAction::OnDrawGizmos() {
    StateMachine* machine = stateMachine();
    // Without a machine the preview becomes null, and previewTransform falls back to the
    // container's own node.
    if (SoundEventContainer* c = data ? data->soundContainer.get() : nullptr)
        c->SetPreviewTransform(machine ? machine->node() : nullptr);
}

void SoundEventAction::OnDrawGizmosRunning() {
    OnDrawGizmos();
}

// ---- data ------------------------------------------------------------------------------------

void SoundEventActionData::SetParameter::VisitFields(engine::FieldVisitor& v) {
    v.Field("name", name);
    v.Field("value", value);
}

std::unique_ptr<BaseAction> SoundEventActionData::CreateInstance() {
    auto action = BaseAction::Pop<SoundEventAction>();
    // The action keeps a plain pointer to this data and reads its settings through it while it
    // runs.
    action->data = this;
    return action;
}

std::string SoundEventActionData::Event() const {
    const SoundEventContainer* c = soundContainer.get();
    return c ? c->Event : std::string();
}

void SoundEventActionData::Preload(IVariableTable* /*table*/) {
    if (!PreloadSound) return;
    engine::AudioEventDescription description = engine::AudioSystem::GetEvent(Event());
    description.loadSampleData();
    engine::AudioSystem::Update(0.0f);
    engine::AudioLoadingState state = engine::AudioLoadingState::Unloaded;
    // Ends as soon as the query fails or reports a state other than Loading. After 5000 sleeps, at
    // least five seconds, it warns and carries on without the samples.
    for (int waited = 0;
         description.getSampleLoadingState(state) && state == engine::AudioLoadingState::Loading; ++waited) {
        if (waited == kPreloadWaitLimit) {
            engine::Debug::LogWarning("Sound samples of " + Event() + " are still loading - " +
                                      fullPathName());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SoundEventActionData::ValidateData() {
    BaseActionData::ValidateData();
    // Only data read from a template sits on a node; code-built data names its container itself.
    const StateMachineData* machine = stateMachineData();
    // For node-backed data this replaces a container already read from the fields.
    if (machine != nullptr && machine->nodeBacked) soundContainer = GetComponent<SoundEventContainer>();
}

void SoundEventActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("keep", keep);
    v.Field("endless", endless);
    v.Field("interruptFrame", interruptFrame);
    v.Field("loopInstance", loopInstance);
    v.Field("Dettach", Dettach);
    v.Field("PreloadSound", PreloadSound);
    v.Field("soundContainer", soundContainer);
    v.Field("parameters", parameters);
    v.Field("triggerOnStateComplete", triggerOnStateComplete);
    v.Field("stateCompleteParameters", stateCompleteParameters);
}

}  // namespace ActionPlayer
