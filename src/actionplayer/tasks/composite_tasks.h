// Tasks that run other tasks: sequences, branch, repeat, foreach, and the three adapters that run
// an instant task at one moment of a durational run. A composite needs a copy exactly when one of
// its children does; its copy then holds a copy of each child that needs one.
#pragma once

#include <vector>

#include "actionplayer/tasks/task.h"
#include "variables/object.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

/// "Composite/Sequence" (instant): Do runs every child in array order.
class SequenceInstantTask : public CopiedInstantTask {
public:
    static constexpr const char* kMenu = "Composite/Sequence";

    std::vector<InstantTaskPtr> tasks;

    /// Computed at the first query and kept: authored tasks never change once loaded.
    bool needCopy() const override;
    void Do(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    mutable bool m_needCopyInited = false;
    mutable bool m_needCopy = false;
};

/// "Composite/Sequence" (durational): the children run side by side on the same clock.
class SequenceDurationalTask : public CopiedDurationalTask {
public:
    static constexpr const char* kMenu = "Composite/Sequence";

    std::vector<DurationalTaskPtr> tasks;

    bool needCopy() const override;
    bool needUpdate() const override;
    void Enter(IVariableTable* variableTable) override;
    /// Reaches only the children whose needUpdate is true.
    void Do(IVariableTable* variableTable, float normalizedTime) override;
    void Exit(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    mutable bool m_needCopyInited = false;
    mutable bool m_needCopy = false;
    mutable bool m_needUpdateInited = false;
    mutable bool m_needUpdate = false;
};

/// "Composite/Branch": runs doTrue or doFalse by the condition; an empty branch does nothing.
class BranchInstantTask : public CopiedInstantTask {
public:
    static constexpr const char* kMenu = "Composite/Branch";

    BranchInstantTask();

    ValuePtr<bool> condition;
    InstantTaskPtr doTrue;
    InstantTaskPtr doFalse;

    bool needCopy() const override;
    void Do(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "Composite/Repeat": evaluates times once and runs the child that many times.
class RepeatInstantTask : public CopiedInstantTask, public IStaticVariableTable {
public:
    static constexpr const char* kMenu = "Composite/Repeat";

    ValuePtr<int> times;
    InstantTaskPtr task;

    bool needCopy() const override;
    void Do(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// The element of an object list as a variable table: none when it is not one.
IVariableTable* AsTable(const variables::object& element);

/// "Composite/Foreach" (instant): runs the child once per element of the list, with the element as
/// its table. The walk goes by index and reads the length anew at each step, so elements that the
/// child appends are reached too.
class ForeachInstantTask : public CopiedInstantTask, public IStaticVariableTable {
public:
    static constexpr const char* kMenu = "Composite/Foreach";

    ValuePtr<variables::List<variables::object>> targetList;
    InstantTaskPtr task;

    bool needCopy() const override;
    void Do(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "Composite/Foreach" (durational): Enter, Do and Exit each evaluate the list anew and call the
/// child once per element, so elements added after Enter are updated and exited without an enter.
class ForeachDurationalTask : public CopiedDurationalTask {
public:
    static constexpr const char* kMenu = "Composite/Foreach";

    ValuePtr<variables::List<variables::object>> targetList;
    DurationalTaskPtr task;

    bool needCopy() const override;
    bool needUpdate() const override;
    void Enter(IVariableTable* variableTable) override;
    /// Calls the child for every element whatever the child's needUpdate.
    void Do(IVariableTable* variableTable, float normalizedTime) override;
    void Exit(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Base of the three adapters that turn an instant task into a durational one.
class InstantTaskAdapter : public CopiedDurationalTask {
public:
    InstantTaskPtr task;

    bool needCopy() const override { return task && task->needCopy(); }
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Run(IVariableTable* variableTable);
    template <class Adapter>
    Ptr CopyAs(const Ptr& self) const {
        if (!needCopy()) return self;
        auto copy = std::make_shared<Adapter>();
        copy->task = ActionPlayer::GetCopy(task);
        return copy;
    }
};

/// "Composite/Enter Instant": runs its instant task at Enter.
class EnterInstantTask : public InstantTaskAdapter {
public:
    static constexpr const char* kMenu = "Composite/Enter Instant";
    bool needUpdate() const override { return false; }
    void Enter(IVariableTable* variableTable) override { Run(variableTable); }
    void Do(IVariableTable*, float) override {}
    void Exit(IVariableTable*) override {}
    Ptr GetCopy(const Ptr& self) const override { return CopyAs<EnterInstantTask>(self); }
};

/// "Composite/Update Instant": runs its instant task at every Do.
class UpdateInstantTask : public InstantTaskAdapter {
public:
    static constexpr const char* kMenu = "Composite/Update Instant";
    bool needUpdate() const override { return true; }
    void Enter(IVariableTable*) override {}
    void Do(IVariableTable* variableTable, float) override { Run(variableTable); }
    void Exit(IVariableTable*) override {}
    Ptr GetCopy(const Ptr& self) const override { return CopyAs<UpdateInstantTask>(self); }
};

/// "Composite/Exit Instant": runs its instant task at Exit.
class ExitInstantTask : public InstantTaskAdapter {
public:
    static constexpr const char* kMenu = "Composite/Exit Instant";
    bool needUpdate() const override { return false; }
    void Enter(IVariableTable*) override {}
    void Do(IVariableTable*, float) override {}
    void Exit(IVariableTable* variableTable) override { Run(variableTable); }
    Ptr GetCopy(const Ptr& self) const override { return CopyAs<ExitInstantTask>(self); }
};

}  // namespace ActionPlayer
