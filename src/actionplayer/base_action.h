// The runtime object of one action: hooks, conditions, time values, pooling and hook wrappers.
#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "actionplayer/base_action_data.h"
#include "actionplayer/player.h"
#include "actionplayer/recycle_pool.h"
#include "actionplayer/state_machine_profile.h"
#include "actionplayer/value_sources.h"

namespace ActionPlayer {

class State;
class StateMachine;

class BaseAction : public IVariableHolder {
public:
    BaseAction() = default;
    BaseAction(const BaseAction&) = delete;
    BaseAction& operator=(const BaseAction&) = delete;
    ~BaseAction() override = default;

    /// The action whose hook is running; none outside a hook.
    static inline BaseAction* context = nullptr;

    bool keepInstance = false;
    bool m_enable = true;
    bool running = false;
    int iteration = -1;
    State* state = nullptr;

    std::string name() const override { return actionName(); }
    /// The machine's table (its player's); none outside a machine. Inline (below): every task hook
    /// asks.
    IVariableTable* variableTable() const;
    IVariableTable* variableTable() override { return static_cast<const BaseAction*>(this)->variableTable(); }
    virtual const BaseActionData* actionData() const = 0;
    bool enabled() const { return m_enable; }
    void set_enabled(bool value) { m_enable = value; }

    virtual void Init() {}
    virtual void Enter() {}
    virtual void Exit() {}
    virtual void Update() {}
    virtual void StateEnter() {}
    virtual void StateExit() {}
    virtual void OnEditEnd() {}
    virtual bool OnEdit() { return false; }
    virtual void OnPreviewStart() {}
    virtual void OnPreview(float /*normalizedPreviewTime*/) {}
    virtual void OnPreviewEnd() {}
    virtual void OnDrawGizmos() {}
    virtual void OnDrawGizmosRunning() {}

    std::string actionName() const;
    std::string actionTag() const;
    std::string fullPathName() const;
    std::string ToString() const { return fullPathName(); }

    int frame() const;
    float time() const;
    /// time / duration; 0 for an action of zero duration. Inline (below): every durational task
    /// asks on every frame.
    float normalizedTime() const;
    float duration() const;
    float normalizedDuration() const;
    StateMachine* stateMachine() const;
    IVariableTable* userData() const;

    // Inline: every keyframe of a running action asks; most actions have no condition.
    bool validateEnterConditions() const {
        const auto* data = boundData();
        return !data || !data->enterCond || ValidateConditions(data->enterCond);
    }
    bool validateUpdateConditions() const {
        const auto* data = boundData();
        return !data || !data->updateCond || ValidateConditions(data->updateCond);
    }
    /// A condition that raises is logged as an exception and counts as false.
    bool ValidateConditions(const BoolSourcePtr& condition) const;

    // Hook wrappers: set context, call the hook, set context to none. They catch nothing. The
    // run-time ones are inline: the state's guard calls one for every keyframe it runs.
    void CallInit() {
        HookScope scope(this, "Action.Init");
        running = false;
        iteration = -1;
        Init();
    }
    void CallEnter() {
        HookScope scope(this, "Action.Enter");
        Enter();
    }
    void CallExit() {
        HookScope scope(this, "Action.Exit");
        Exit();
    }
    void CallUpdate() {
        HookScope scope(this, "Action.Update");
        Update();
    }
    void CallStateEnter() {
        HookScope scope(this, "Action.StateEnter");
        StateEnter();
    }
    void CallStateExit() {
        HookScope scope(this, "Action.StateExit");
        StateExit();
    }
    void CallEditEnd();
    bool CallEdit();
    void CallPreviewStart();
    void CallPreview(float normalizedPreviewTime);
    void CallPreviewEnd();
    void CallDrawGizmos();
    void CallDrawGizmosRunning();

    template <class T>
    static std::unique_ptr<T> Pop() {
        return RecyclePool<T>::Pop();
    }
    /// Back to the pool of the action's exact class; dropped when that class has no pool.
    static void Push(std::unique_ptr<BaseAction> action);

    /// Called by the state that fills a slot with this instance: the per-frame reads of the
    /// authored data (conditions, times) then skip the virtual actionData(), and the action's start
    /// time and duration are taken once (its range, kind and state rate are fixed once loaded).
    void BindData() {
        m_data = actionData();
        m_startTime = m_data ? m_data->startTime() : 0.0f;
        m_duration = m_data ? m_data->duration() : 0.0f;
    }
    /// Whether the state may keep this instance in its slot across its entries instead of handing
    /// it back to the pool (see `AllowSlotReuse`).
    bool slotReusable() const { return m_slotReusable; }

protected:
    /// For kinds whose every field an entry reads is set again by the slot fill and `Init` (the data
    /// by CreateInstance, the task by Init): such an instance, kept by its state for the next entry
    /// of the same slot, then plays exactly as one taken from the pool would.
    void AllowSlotReuse() { m_slotReusable = true; }

private:
    friend class RecyclePoolBase;
    /// One run-time hook call: its two nested profiling samples around the action context, which
    /// always ends as none.
    struct HookScope {
        HookScope(BaseAction* action, const char* sample) {
            StateMachineProfile::Begin(sample);
            StateMachineProfile::DetailBegin(sample);
            context = action;
        }
        ~HookScope() {
            context = nullptr;
            StateMachineProfile::DetailEnd();
            StateMachineProfile::End();
        }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;
    };
    /// The data of actionData(), taken when the instance was bound to its slot; every kind's
    /// actionData() answers the data that created the instance, set once by CreateInstance.
    const BaseActionData* boundData() const { return m_data ? m_data : actionData(); }
    const BaseActionData* m_data = nullptr;
    float m_startTime = 0.0f;  // m_data's startTime() and duration(), taken by BindData
    float m_duration = 0.0f;
    // The pool of the instance's class, set when it leaves that pool: releasing it needs no
    // lookup by class. None for an instance made outside the pools.
    RecyclePoolBase* m_home = nullptr;
    bool m_slotReusable = false;
};

/// An action whose userData must be a T (none otherwise).
template <class T>
class BaseActionOf : public BaseAction {
public:
    T* userData() const { return dynamic_cast<T*>(BaseAction::userData()); }
};

/// "Set" or "Update": UpdateInternal at enter (under the update conditions) and at every update.
class BaseUpdatableAction : public BaseAction {
public:
    void Enter() override {
        if (validateUpdateConditions()) UpdateInternal();
    }
    void Update() override { UpdateInternal(); }
    void Exit() override {}
    const BaseUpdatableActionData* baseData() const {
        return dynamic_cast<const BaseUpdatableActionData*>(actionData());
    }

protected:
    virtual void UpdateInternal() {}
};

/// Typed updatable action: at enter only the "Set" shape runs UpdateInternal, whatever the conditions.
template <class T>
class BaseUpdatableActionOf : public BaseActionOf<T> {
public:
    void Enter() override {
        const auto* data = baseData();
        if (data && !data->update) UpdateInternal();
    }
    void Update() override { UpdateInternal(); }
    void Exit() override {}
    const BaseUpdatableActionData* baseData() const {
        return dynamic_cast<const BaseUpdatableActionData*>(this->actionData());
    }

protected:
    virtual void UpdateInternal() {}
};

/// "Keep": the old value is recorded at enter and set back at exit.
class BaseKeepableAction : public BaseUpdatableAction {
public:
    void Enter() override {
        const auto* data = baseData();
        if (data && data->keep) Record();
        if (validateUpdateConditions()) UpdateInternal();
    }
    void Exit() override {
        const auto* data = baseData();
        if (data && data->keep) SetBack();
    }
    const BaseKeepableActionData* baseData() const {
        return dynamic_cast<const BaseKeepableActionData*>(actionData());
    }

protected:
    virtual void Record() {}
    virtual void SetBack() {}
};

inline StateMachine* BaseAction::stateMachine() const {
    return state ? state->stateMachine : nullptr;
}

inline IVariableTable* BaseAction::variableTable() const {
    // The machine's table (its player's) read in place.
    StateMachine* machine = stateMachine();
    const Player* player = machine ? machine->player : nullptr;
    return player ? player->variableTable() : nullptr;
}

inline float BaseAction::normalizedTime() const {
    // time() / duration(): a bound instance reads the start time and duration it took when bound.
    float start;
    float d;
    if (m_data) {
        start = m_startTime;
        d = m_duration;
    } else {
        const auto* data = actionData();
        d = data ? data->duration() : 0.0f;
        start = data ? data->startTime() : 0.0f;
    }
    if (d == 0.0f) return 0.0f;
    return ((state ? state->stateTime() : 0.0f) - start) / d;
}

}  // namespace ActionPlayer
