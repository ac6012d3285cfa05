// Tasks kept in a data asset or a component, and the tasks that run a task kept there. A
// referencing task binds to the held task at its first use and forwards every operation to it.
#pragma once

#include "actionplayer/tasks/task.h"
#include "engine/ref.h"
#include "variables/authored_bases.h"

namespace ActionPlayer {

/// "Task/Instant Task" (data asset).
class InstantTaskAsset : public VHScriptableObject {
public:
    static constexpr const char* kMenu = "Task/Instant Task";
    InstantTaskPtr task;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "Task/Durational Task" (data asset).
class DurationalTaskAsset : public VHScriptableObject {
public:
    static constexpr const char* kMenu = "Task/Durational Task";
    DurationalTaskPtr task;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "Task/Instant Task" (component).
class InstantTaskBehaviour : public VHBehaviour {
public:
    static constexpr const char* kMenu = "Task/Instant Task";
    InstantTaskPtr task;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "Task/Durational Task" (component).
class DurationalTaskBehaviour : public VHBehaviour {
public:
    static constexpr const char* kMenu = "Task/Durational Task";
    DurationalTaskPtr task;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// The held task of a referencing task: read from the holder at the first use and kept, so a holder
/// destroyed later leaves the bound task running.
template <class Holder, class TaskPtr>
const TaskPtr& BindHeldTask(const engine::Ref<Holder>& holder, bool& copied, TaskPtr& task) {
    if (!copied) {
        copied = true;
        if (const Holder* h = holder.get()) task = h->task;
    }
    return task;
}

/// "Reference/Asset" (instant).
class AssetInstantTask : public CopiedInstantTask {
public:
    static constexpr const char* kMenu = "Reference/Asset";
    engine::Ref<InstantTaskAsset> asset;

    bool needCopy() const override;
    void Do(IVariableTable* variableTable) override;
    /// The held task's own copy (none when nothing is held).
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    const InstantTaskPtr& held() const { return BindHeldTask(asset, m_copied, m_task); }

    mutable bool m_copied = false;
    mutable InstantTaskPtr m_task;
};

/// "Reference/Asset" (durational).
class AssetDurationalTask : public CopiedDurationalTask {
public:
    static constexpr const char* kMenu = "Reference/Asset";
    engine::Ref<DurationalTaskAsset> asset;

    bool needCopy() const override;
    bool needUpdate() const override;
    void Enter(IVariableTable* variableTable) override;
    void Do(IVariableTable* variableTable, float normalizedTime) override;
    void Exit(IVariableTable* variableTable) override;
    /// The held task's copy when it needs one, else this task.
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    const DurationalTaskPtr& held() const { return BindHeldTask(asset, m_copied, m_task); }

    mutable bool m_copied = false;
    mutable DurationalTaskPtr m_task;
};

/// "Reference/Behaviour" (instant).
class BehaviourInstantTask : public CopiedInstantTask {
public:
    static constexpr const char* kMenu = "Reference/Behaviour";
    engine::Ref<InstantTaskBehaviour> behaviour;

    bool needCopy() const override;
    void Do(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    const InstantTaskPtr& held() const { return BindHeldTask(behaviour, m_copied, m_task); }

    mutable bool m_copied = false;
    mutable InstantTaskPtr m_task;
};

/// "Reference/Behaviour" (durational).
class BehaviourDurationalTask : public CopiedDurationalTask {
public:
    static constexpr const char* kMenu = "Reference/Behaviour";
    engine::Ref<DurationalTaskBehaviour> behaviour;

    bool needCopy() const override;
    bool needUpdate() const override;
    void Enter(IVariableTable* variableTable) override;
    void Do(IVariableTable* variableTable, float normalizedTime) override;
    void Exit(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    const DurationalTaskPtr& held() const { return BindHeldTask(behaviour, m_copied, m_task); }

    mutable bool m_copied = false;
    mutable DurationalTaskPtr m_task;
};

}  // namespace ActionPlayer
