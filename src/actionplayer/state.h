// The running form of one authored state: time mapping, frame walking and the action slots.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actionplayer/action_keyframe.h"
#include "actionplayer/callback_list.h"
#include "actionplayer/state_data.h"
#include "actionplayer/value_sources.h"

namespace ActionPlayer {

class BaseAction;
class StateMachine;

class State : public IVariableHolder {
public:
    struct SpeedKeyFrame {
        float rawTime = 0;  // machine time since entry at which the segment begins
        float time = 0;     // state time there
        float speed = 1;    // speed scale of the segment
    };

    /// Enumerates this state's instances of the actions carrying a tag, in tag-chain order.
    class ActionTagEnumerator {
    public:
        ActionTagEnumerator(State* state, std::string actionTag);
        bool MoveNext();
        BaseAction* Current() const { return m_current; }
        /// Not supported: throws.
        void Reset();

        State* state;
        std::string actionTag;

    private:
        const void* m_node = nullptr;
        bool m_begun = false;
        BaseAction* m_current = nullptr;
        std::weak_ptr<const void> m_alive;
    };

    explicit State(StateData* data);
    ~State() override;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    /// The state whose entry, update or exit is running; none otherwise.
    static inline State* context = nullptr;

    StateData* data;
    std::vector<std::unique_ptr<BaseAction>> actions;
    StateMachine* stateMachine = nullptr;
    CallbackList<float, float, float> onPlaySpeedChange;

    void Enter(float startTime);
    /// Advances by the machine's deltaTime; answers the machine time left over past the end.
    float Update();
    void Exit();

    BaseAction* GetAction(int index);
    BaseAction* GetAction(std::string_view actionTag);
    void GetActions(std::string_view actionTag, std::vector<BaseAction*>& result);
    ActionTagEnumerator EnumActions(std::string_view actionTag) { return {this, std::string(actionTag)}; }
    /// The slot's instance, created when the slot is empty.
    BaseAction* GetActionInternal(int index);
    float GetStatePlaySpeed() const;
    State* GetNextState() const;
    /// Matches the next-state rule's names once (the machine does it when it loads): afterwards
    /// GetNextState answers without looking anything up.
    void ResolveNextState();
    /// Expires when the state is freed (for enumerators kept across calls).
    std::weak_ptr<const void> aliveToken() const { return m_alive; }
    /// Called by a machine being torn down: the state runs no further hooks.
    void Halt() { m_halted = true; }

    // Guarded hook calls: an exception is logged as "Error On Action {0}\n{1}" and swallowed.
    static void InitAction(BaseAction* action);
    static void EnterAction(BaseAction* action);
    static void ExitAction(BaseAction* action);
    static void UpdateAction(BaseAction* action);
    static void StateEnterAction(BaseAction* action);
    static void StateExitAction(BaseAction* action);

    const std::string& stateName() const { return data->stateName; }
    std::string name() const override { return data->stateName; }
    std::string ToString() const { return data->stateName; }
    std::string fullPathName() const { return data->fullPathName(); }
    int index() const { return data->index; }
    int stateFrameCount() const { return data->frameCount; }
    float stateDuration() const { return data->duration(); }
    float stateFrameInterval() const { return data->frameInterval(); }
    float stateNormalizedTime() const;
    NextType nextType() const { return data->nextType; }
    bool endless() const { return data->nextType == NextType::Endless; }
    State* nextState() const { return GetNextState(); }
    float statePlaySpeed() const { return GetStatePlaySpeed(); }
    bool interrupted() const;
    IVariableTable* variableTable() const;
    IVariableTable* variableTable() override { return static_cast<const State*>(this)->variableTable(); }

    float stateUnscaledTime() const { return m_stateUnscaledTime; }
    float stateTime() const { return m_stateTime; }
    float stateDeltaTime() const { return m_stateDeltaTime; }
    int stateFrame() const { return m_stateFrame; }
    int runtimeFrameCount() const { return m_runtimeFrameCount; }
    float runtimeStateDuration() const { return m_runtimeStateDuration; }
    const std::vector<SpeedKeyFrame>& speedCurve() const { return m_speedCurve; }
    bool hasSpeedCurve() const { return m_hasCurve; }
    /// State time for a machine time since entry.
    float MapTime(float unscaledTime) const;

private:
    State* LookUpNextState() const;
    float MapTimeInline(float unscaledTime) const;
    /// MapTime along the speed curve.
    float MapCurveTime(float unscaledTime) const;
    /// Fills an empty slot: a pooled instance, then its Init.
    BaseAction* CreateAction(int index);
    /// The machine's owner is gone: the walk stops at once (its data may be gone with it).
    bool Halted() const { return m_halted; }
    void BuildSpeedCurve();
    float EvaluateSpeed(const FloatSourcePtr& source) const;
    float TailSpeed(float speed) const;
    float SpeedScale() const;
    void WalkFrames(int targetFrame, float finalTime);
    void WalkCollection(const std::vector<std::vector<ActionKeyframe>>& collection,
                        const std::vector<int>& index, int frame);
    void RunKeyframe(const ActionKeyframe& keyframe);
    void ApplyNextStateRule();

    float m_stateUnscaledTime = 0;
    float m_stateTime = 0;
    float m_stateDeltaTime = 0;
    int m_stateFrame = -1;
    int m_runtimeFrameCount = 0;
    float m_runtimeStateDuration = 0;
    int m_iterator = 0;
    float m_statePlaySpeed = 1;
    std::vector<SpeedKeyFrame> m_speedCurve;
    bool m_hasCurve = false;
    float m_constSpeed = 1;
    bool m_lasePauseState = false;
    bool m_halted = false;
    // Machine time since entry at which a segment of infinite speed begins that reaches to the
    // end of the state: from then on the whole rest of the state has passed.
    float m_instantFrom = 0;
    bool m_instantTail = false;
    // Per slot, the instance of a reusable kind kept from the last exit (BaseAction::slotReusable):
    // the slot's next fill takes it instead of a pooled one.
    std::vector<std::unique_ptr<BaseAction>> m_spare;
    State* m_resolvedNext = nullptr;
    bool m_nextResolved = false;
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};

}  // namespace ActionPlayer
