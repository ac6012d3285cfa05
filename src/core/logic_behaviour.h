// Base of every simulation object that runs in the logic tick. A behaviour joins the tick with
// LogicWakeup, leaves it with LogicDestroy, and overrides only the hooks it needs: a behaviour
// whose class overrides neither update hook costs nothing per tick.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "core/logic_coroutine.h"
#include "engine/component.h"
#include "engine/ref.h"

class LogicManager;
class LogicTransform;

class LogicBehaviour;
using LogicBehaviourList = std::list<engine::Ref<LogicBehaviour>>;

class LogicBehaviour : public engine::Component {
public:
    /// Which of the three optional hooks the concrete class (or a class between it and
    /// LogicBehaviour) overrides. LogicAwake and OnLogicDestroy are always called.
    struct TypeInfo {
        bool needLogicStart = true;
        bool needLogicUpdate = true;
        bool needLogicLateUpdate = true;
    };

    LogicBehaviour();
    ~LogicBehaviour() override;

    /// Joins `b` to the tick (LogicAwake runs before this returns); a master also wakes its
    /// sub-logics whose initLogicEnable is set, in list order, even when it was registered already.
    static void LogicWakeup(LogicBehaviour* b);
    /// Queues `b` for the remove pass of the current tick; a master also queues its sub-logics
    /// whose initLogicEnable is set. Nothing for null or destroyed behaviours.
    static void LogicDestroy(LogicBehaviour* b);
    /// The cached override flags of b's concrete class, computed on first request.
    static const TypeInfo& GetTypeInfo(const LogicBehaviour& b);

    /// Registered and not yet removed.
    bool logicEnable() const { return index.has_value(); }
    bool initLogicEnable() const { return m_initLogicEnable; }
    void set_initLogicEnable(bool value) { m_initLogicEnable = value; }
    const std::vector<engine::Ref<LogicBehaviour>>& subLogics() const { return m_subLogics; }
    bool needStart() const;
    bool needUpdate() const;
    bool needLateUpdate() const;
    /// A master owns the logic behaviours on its object and below it (every battle unit is one).
    virtual bool masterLogic() const { return false; }

    /// Starts a logic routine owned by this behaviour; nullptr when it ended within its first step.
    std::shared_ptr<LogicCoroutine> StartLogicCoroutine(LogicRoutine method);
    void StopLogicCoroutine(const std::shared_ptr<LogicCoroutine>& coroutine);
    void StopAllLogicCoroutine();

    /// "{name}({class})".
    std::string ToString() const;

    /// Authoring step: caches the name, object and logic transform where they are empty, clears
    /// initLogicEnable for a disabled component, and gives a master without sub-logics the logic
    /// behaviours on its object and its active descendants.
    void OnValidate() override;

    // Logic hooks, all empty here.
    virtual void LogicAwake() {}
    virtual void LogicStart() {}
    virtual void LogicUpdate() {}
    virtual void LogicLateUpdate() {}
    virtual void OnLogicDestroy() {}

    void VisitFields(engine::FieldVisitor& v) override;

    // Authored data (filled by OnValidate at authoring time, only read at run time).
    std::string nameRef;
    engine::Ref<engine::Node> engineObjectRef;
    engine::Ref<LogicTransform> logicTransform;

protected:
    bool m_initLogicEnable = true;
    std::vector<engine::Ref<LogicBehaviour>> m_subLogics;

private:
    friend class LogicManager;
    friend class LogicCoroutine;

    // Tick bookkeeping, owned by the manager's lists.
    std::optional<LogicBehaviourList::iterator> index;
    std::optional<LogicBehaviourList::iterator> updateNode;
    std::optional<LogicBehaviourList::iterator> lateUpdateNode;
    std::optional<LogicCoroutineList::iterator> logicCoroutineIndex;
    bool toStart = false;
    mutable const TypeInfo* m_typeInfo = nullptr;
};
