// The scene-wide owner of delayed task routines. Routines count rendered-frame time ("normal
// time", the engine's per-frame routines on the manager's component) or logic time (logic routines
// of the manager, stepped in the logic tick's routine stage). A routine takes its first step inside
// the start call and one step per frame (tick) after that.
//
// A routine holds its task (so the task outlives the data that scheduled it) and its table. It is
// cancelled, and never calls its task again, when its table is an engine object that has been
// destroyed, or a unit of the logic pool that has gone back to the pool (a routine never outlives
// the life of the unit it was scheduled on), or when its manager has been destroyed. Pool returns are seen at
// the moment the unit's node is switched off by the pool, inside the logic tick, so every client cancels at
// the same point.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "actionplayer/tasks/task.h"
#include "core/logic_coroutine.h"
#include "core/singleton_logic_behaviour.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace ActionPlayer {

/// One scheduled routine's view of its table and its manager: cancelled by a pool return, dead
/// with the table's object or with the manager.
class DelayedRun {
public:
    DelayedRun(IVariableTable* table, engine::Object* owner);
    IVariableTable* table() const { return m_table; }
    bool live() const { return !m_cancelled && m_owner && (!m_tracked || m_object); }
    void Cancel() { m_cancelled = true; }

private:
    IVariableTable* m_table;
    engine::Ref<engine::Object> m_object;  // the table as an engine object, when it is one
    engine::Ref<engine::Object> m_owner;   // the manager that runs the routine
    bool m_tracked = false;
    bool m_cancelled = false;
};

/// Registered as "ActionPlayer.DelayedTaskManager". Place one in each scene that uses delayed
/// tasks; it is found through instance() and never made on demand.
class DelayedTaskManager : public SingletonLogicBehaviour<DelayedTaskManager> {
public:
    /// Runs task.Do(table) after `delay` seconds of frame time.
    void StartDelayTask(InstantTaskPtr task, IVariableTable* variableTable, float delay);
    /// Runs task.Do(table) after `delay` seconds of logic time.
    void StartLogicDelayTask(InstantTaskPtr task, IVariableTable* variableTable, float delay);
    /// Runs task.Do(table) in the `frame`-th logic tick after the start (at once for 0 or less).
    void StartLogicDelayTask(InstantTaskPtr task, IVariableTable* variableTable, std::int32_t frame);
    /// Enters the task when `enterDelay` seconds of frame time have passed, updates it with its
    /// progress through the window, and exits it at `exitDelay`.
    void StartDurationalDelayTask(DurationalTaskPtr task, IVariableTable* variableTable, float enterDelay,
                                  float exitDelay);
    /// The same on logic time.
    void StartDurationalDelayLogicTask(DurationalTaskPtr task, IVariableTable* variableTable,
                                       float enterDelay, float exitDelay);

    /// Cancels every waiting routine of the table (every manager's): the unit's life has ended.
    static void CancelTasksOf(const IVariableTable* variableTable);
    /// Routines started and not yet finished or cancelled (every manager's).
    static std::size_t pendingCount();

    /// The manager of the scene; a null-reference failure when the scene has none.
    static DelayedTaskManager& Require();

    /// The run record of a new routine on the table; watches the table when it is a pooled unit.
    std::shared_ptr<DelayedRun> Track(IVariableTable* variableTable);
};

/// Sits on the node of a pooled unit that has waiting routines: its disable (the pool switching the
/// unit off, or the unit being destroyed) cancels them. Added on the first schedule, then kept.
class DelayedTaskPoolWatch : public engine::Component {
public:
    std::vector<IVariableTable*> tables;
    void OnDisable() override;
};

}  // namespace ActionPlayer
