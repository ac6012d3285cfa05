// Base of every simulation object that runs in the logic tick. A behaviour joins the tick with
// LogicWakeup, leaves it with LogicDestroy, and overrides only the hooks it needs: a behaviour
// whose class overrides neither update hook costs nothing per tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/logic_coroutine.h"
#include "engine/component.h"
#include "engine/ref.h"

class LogicManager;
class LogicTickLists;
class LogicTransform;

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
    /// Runs a removal that LogicDestroy queued for `b` (and for a master's sub-logics) now instead
    /// of in the remove pass: the coroutines stop, OnLogicDestroy runs and the behaviour leaves the
    /// tick, so it can be woken again at once. Nothing for a behaviour with no queued removal.
    static void CompleteLogicDestroy(LogicBehaviour* b);
    /// The cached override flags of b's concrete class, computed on first request.
    static const TypeInfo& GetTypeInfo(const LogicBehaviour& b);

    /// Registered and not yet removed.
    bool logicEnable() const { return m_lists != nullptr; }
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

    /// Authoring step: caches the name, object and logic transform where they are empty, copies the
    /// enabled state into initLogicEnable, and gives a master without sub-logics the logic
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
    friend class LogicTickLists;

    // Tick bookkeeping, kept by the lists this behaviour is registered in (slots are -1 when none).
    LogicTickLists* m_lists = nullptr;
    std::int32_t m_registrationSlot = -1;
    std::int32_t m_updateSlot = -1;
    std::int32_t m_lateUpdateSlot = -1;
    std::uint64_t m_registration = 0;  // number of the current (or last) registration
    bool m_removalQueued = false;
    bool m_leaving = false;  // its OnLogicDestroy of a removal is running
    bool toStart = false;
    // The run of this behaviour's coroutines: the lists holding it and its last node.
    LogicTickLists* m_coroutineLists = nullptr;
    std::optional<LogicCoroutineList::iterator> logicCoroutineIndex;
    mutable const TypeInfo* m_typeInfo = nullptr;
};
