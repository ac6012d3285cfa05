// The sound action: plays one audio event at the unit, feeds it parameters, can keep its instance
// across state changes, and stops it at exit unless the action has passed its interrupt frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "actionplayer/base_action.h"
#include "actionplayer/base_action_data.h"
#include "actionplayer/callback_list.h"
#include "engine/audio.h"
#include "engine/audio_event_emitter.h"
#include "engine/ref.h"

/// The authored container of an event path and emitter settings beside a sound action's data. It
/// never plays by itself.
class SoundEventContainer : public engine::AudioEventEmitter {
public:
    engine::Ref<engine::Node> m_previewTransform;

    /// The preview transform's node, or the container's own.
    engine::Node* previewTransform() const;
    void SetPreviewTransform(engine::Node* value) { m_previewTransform = value; }
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    bool triggersEnabled() const override { return false; }
};

namespace ActionPlayer {

class SoundEventActionData;
class StateMachine;

class SoundEventAction : public BaseAction {
public:
    ~SoundEventAction() override;

    const BaseActionData* actionData() const override;
    void Init() override;
    void Enter() override;
    void Exit() override;
    void OnDrawGizmos() override;
    void OnDrawGizmosRunning() override;

    void Play();
    void Stop();
    void OnStateComplete(State* last, State* next);
    void SetParameter(const std::string& name, float value);
    bool IsPlaying() const;
    bool ShouldLoop() const { return !isPlaying; }

    const engine::AudioEventDescription& EventDescription() const { return eventDescription; }
    const engine::AudioEventInstance& EventInstance() const { return instance; }
    std::string Event() const;
    bool AllowFadeout() const;
    bool OverrideAttenuation() const;
    float OverrideMinDistance() const;
    float OverrideMaxDistance() const;

    SoundEventActionData* data = nullptr;
    engine::AudioEventDescription eventDescription;
    engine::AudioEventInstance instance;
    bool isPlaying = false;

private:
    void Unsubscribe();
    /// Lets go of an instance left from an earlier use.
    void LetGo();

    StateMachine* m_subscribedMachine = nullptr;
    std::weak_ptr<const void> m_subscribedAlive;
    CallbackList<State*, State*>::Id m_onStateComplete = 0;
    std::shared_ptr<int> m_life;
};

class SoundEventActionData : public BaseActionData {
public:
    static constexpr const char* kMenuPath = "Engine/Audio Sound";

    struct SetParameter {
        std::string name;
        FloatSourcePtr value;
        void VisitFields(engine::FieldVisitor& v);
    };

    bool keep = false;
    bool endless = false;
    /// With keep: from this action frame on, exit no longer stops the sound; 0 or less: always stop.
    int interruptFrame = 0;
    /// Keep the action (and its instance) in the state across state exits.
    bool loopInstance = false;
    /// Do not attach a 3D instance to the unit.
    bool Dettach = false;
    bool PreloadSound = false;
    /// The container on the data's node (found by validation when not set).
    engine::Ref<SoundEventContainer> soundContainer;
    std::vector<SetParameter> parameters;
    bool triggerOnStateComplete = false;
    std::vector<SetParameter> stateCompleteParameters;

    const char* typeName() const override { return "SoundEventActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool isInstant() const override { return !keep; }
    bool isEndless() const override { return keep && endless; }
    bool needUpdate() const override { return keep && !parameters.empty(); }
    bool needLoad() const override { return true; }
    /// The container's event path; empty without a container.
    std::string Event() const;
    std::string displayInfo() const override { return "Audio " + Event(); }
    void Preload(IVariableTable* table) override;
    void ValidateData() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
