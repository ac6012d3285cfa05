// The engine event task (invokes an authored list of listeners) and the log task.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actionplayer/tasks/task.h"
#include "core/delegate.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

/// A list of listeners without arguments: persistent calls (an operation of a component, called by
/// its registered name, see engine/invoke.h) and listeners added at run time, invoked in that order.
class EngineEvent {
public:
    struct PersistentCall {
        engine::Ref<engine::Component> target;
        std::string method;
        void VisitFields(engine::FieldVisitor& v);
    };

    std::vector<PersistentCall> persistentCalls;

    void AddListener(Delegate<void()> listener);
    void RemoveListener(const Delegate<void()>& listener);
    /// Calls every listener in order. A call whose target is gone is skipped; an operation the
    /// target's class does not have is logged as an error. A listener added or removed by a call
    /// takes effect at the next Invoke.
    void Invoke() const;
    std::size_t listenerCount() const { return persistentCalls.size() + m_listeners.size(); }

    void VisitFields(engine::FieldVisitor& v);

private:
    std::vector<Delegate<void()>> m_listeners;
};

/// "Event/EngineEvent": invokes its event list.
class EngineEventTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Event/EngineEvent";
    EngineEvent engineEvent;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "Debug/Log": writes `content` to the engine log, formatted with the referenced variables' values
/// as arguments {0}, {1}, ... when there are any, unchanged otherwise.
class DebugLogTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Debug/Log";
    /// The most arguments a log line takes.
    static constexpr std::size_t kMaxVariables = 16;

    std::string content;
    std::vector<Class<variables::object>::Ref> variables;

    /// A bad format, or more than kMaxVariables variables, is a format failure.
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
