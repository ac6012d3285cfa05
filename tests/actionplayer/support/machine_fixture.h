// Test actions that record their hooks, small machine builders and a log capture.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actionplayer/base_action.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"
#include "engine/exception.h"
#include "engine/log.h"

namespace aptest {

using namespace ActionPlayer;

/// Gives the machine its data, loads and initialises it: what a player does before starting it.
inline void LoadAndInit(StateMachine& machine, StateMachineData* data) {
    machine.data = data;
    machine.LoadData();
    machine.Init();
}

/// Every hook of every TraceAction appends "<Hook> <actionName>" here.
std::vector<std::string>& Trace();

class TraceActionData;

class TraceAction : public BaseAction {
public:
    const BaseActionData* actionData() const override;
    void Init() override { Hook("Init"); }
    void Enter() override { Hook("Enter"); }
    void Exit() override { Hook("Exit"); }
    void Update() override { Hook("Update"); }
    void StateEnter() override { Hook("StateEnter"); }
    void StateExit() override { Hook("StateExit"); }

    TraceActionData* data = nullptr;

private:
    void Hook(const char* hook);
};

/// An action kind whose shape is set per test.
class TraceActionData : public BaseActionData {
public:
    TraceActionData() : TraceActionData("", 0, 1, true, false, false) {}
    TraceActionData(std::string name, int start, int end, bool instant, bool endless = false,
                    bool update = true);
    /// Reads the shape flags "instant", "endless" and "update" besides the common fields.
    void VisitFields(engine::FieldVisitor& v) override;

    const char* typeName() const override { return "aptest.TraceActionData"; }
    std::unique_ptr<BaseAction> CreateInstance() override;
    bool isInstant() const override { return instant; }
    bool isEndless() const override { return endless; }
    bool needUpdate() const override { return update; }
    bool needStateEnterExit() const override { return stateHooks; }

    bool instant;
    bool endless;
    bool update;
    bool stateHooks = false;
    bool keepInstance = false;
    /// Called inside the hook of that name ("Enter", "Update", ...) after it is traced.
    std::function<void(const std::string& hook, TraceAction& action)> onHook;
};

/// A source that answers fn() (and counts as authored data of any value type).
template <class T>
class FnSource final : public ValueSource<T> {
public:
    explicit FnSource(std::function<T()> fn) : m_fn(std::move(fn)) {}

protected:
    T Evaluate(IVariableTable*, ValueTag<T>) const override { return m_fn(); }

private:
    std::function<T()> m_fn;
};

template <class T>
ValuePtr<T> SourceFn(std::function<T()> fn) {
    return std::make_shared<FnSource<T>>(std::move(fn));
}

BoolSourcePtr BoolFn(std::function<bool()> fn);
FloatSourcePtr FloatFn(std::function<float()> fn);
BoolSourcePtr Throwing();

struct StateSpec {
    StateSpec(std::string n, int f = 30, int r = 30, NextType t = NextType::DefaultState, std::string to = {})
        : name(std::move(n)), frames(f), rate(r), next(t), nextName(std::move(to)) {}
    std::string name;
    int frames;
    int rate;
    NextType next;
    std::string nextName;
};

/// Builds and validates a machine from state specs; actions are added to states before Validate.
class MachineBuilder {
public:
    explicit MachineBuilder(std::string name = "M");
    StateData& AddState(const StateSpec& spec);
    TraceActionData& AddAction(StateData& state, std::unique_ptr<TraceActionData> action);
    TraceActionData& Durational(StateData& state, const std::string& name, int start, int end,
                                bool update = true);
    TraceActionData& Instant(StateData& state, const std::string& name, int start);
    /// Resolves next-state names and validates the whole machine data.
    std::unique_ptr<StateMachineData> Build();

private:
    std::unique_ptr<StateMachineData> m_data;
    std::vector<std::pair<StateData*, std::string>> m_next;
};

/// Collects log entries while alive; the stderr sink is muted.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> exceptions;

private:
    std::uint64_t m_id;
};

}  // namespace aptest
