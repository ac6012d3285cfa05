/*
 * Runs tasks that live in an asset or a component, passing the arguments on unchanged and
 * answering needCopy and needUpdate from the held task. Apart from field visiting, the methods
 * start from held(), so even a needCopy or gizmo call can be the one that fixes the binding. The
 * binding flag is set whether or not the holder exists: a reference that is empty at that moment
 * stays empty, its queries give false and its calls do nothing. Taking a copy can drop the
 * reference from the path, since the result may be the held task's copy.
 */
#include "actionplayer/tasks/task_references.h"

#include "engine/field_visitor.h"

namespace ActionPlayer {

void InstantTaskAsset::VisitFields(engine::FieldVisitor& v) {
    v.Field("task", task);
}
void DurationalTaskAsset::VisitFields(engine::FieldVisitor& v) {
    v.Field("task", task);
}
void InstantTaskBehaviour::VisitFields(engine::FieldVisitor& v) {
    v.Field("task", task);
}
void DurationalTaskBehaviour::VisitFields(engine::FieldVisitor& v) {
    v.Field("task", task);
}

namespace {

// The forwarding shared by the referencing tasks; every operation is a no-op without a held task.
// The held task is taken into a local handle for each call, so it survives whatever the call does.
void DoInstant(const InstantTaskPtr& held, IVariableTable* table) {
    // The parameter refers to the referencing task's own member, which goes away if the call
    // destroys that task; the local pointer shares ownership until Do returns.
    if (const InstantTaskPtr task = held) task->Do(table);
}

// The callable runs before this returns and is not kept, so the lambdas passed in may capture
// their arguments by reference.
template <class Call>
void ForwardDurational(const DurationalTaskPtr& held, Call&& call) {
    if (const DurationalTaskPtr task = held) call(*task);
}

// With no held task, or one that needs no copy, the referencing task itself is returned and goes
// on forwarding. Otherwise the caller gets the held task's copy, and its later calls no longer
// pass through the reference.
DurationalTaskPtr CopyDurational(const DurationalTaskPtr& held, const DurationalTaskPtr& self) {
    return held && held->needCopy() ? ActionPlayer::GetCopy(held) : self;
}

template <class Task>
void Draw(const std::shared_ptr<Task>& held, const engine::Transform* transform, IVariableTable* table,
          bool selected) {
    if (held) held->OnDrawGizmos(transform, table, selected);
}

}  // namespace

// --- AssetInstantTask ---

bool AssetInstantTask::needCopy() const {
    const auto& task = held();
    return task && task->needCopy();
}
void AssetInstantTask::Do(IVariableTable* variableTable) {
    DoInstant(held(), variableTable);
}
InstantTaskPtr AssetInstantTask::GetCopy(const Ptr& /*self*/) const {
    // The namespace qualifier is needed: an unqualified GetCopy would find this member instead of
    // the free function. Unlike the durational version, this one ignores self.
    return ActionPlayer::GetCopy(held());
}
void AssetInstantTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                    bool selected) {
    Draw(held(), transform, variableTable, selected);
}
void AssetInstantTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("asset", asset);
}

// --- AssetDurationalTask ---

bool AssetDurationalTask::needCopy() const {
    const auto& task = held();
    return task && task->needCopy();
}
// False without a held task, so a DurationalTaskActionData whose task is an empty reference
// reports that it needs no updates.
bool AssetDurationalTask::needUpdate() const {
    const auto& task = held();
    return task && task->needUpdate();
}
void AssetDurationalTask::Enter(IVariableTable* variableTable) {
    ForwardDurational(held(), [&](IDurationalTask& t) { t.Enter(variableTable); });
}
void AssetDurationalTask::Do(IVariableTable* variableTable, float normalizedTime) {
    ForwardDurational(held(), [&](IDurationalTask& t) { t.Do(variableTable, normalizedTime); });
}
void AssetDurationalTask::Exit(IVariableTable* variableTable) {
    ForwardDurational(held(), [&](IDurationalTask& t) { t.Exit(variableTable); });
}
DurationalTaskPtr AssetDurationalTask::GetCopy(const Ptr& self) const {
    return CopyDurational(held(), self);
}
void AssetDurationalTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                       bool selected) {
    Draw(held(), transform, variableTable, selected);
}
void AssetDurationalTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("asset", asset);
}

// --- BehaviourInstantTask ---

bool BehaviourInstantTask::needCopy() const {
    const auto& task = held();
    return task && task->needCopy();
}
void BehaviourInstantTask::Do(IVariableTable* variableTable) {
    DoInstant(held(), variableTable);
}
InstantTaskPtr BehaviourInstantTask::GetCopy(const Ptr& /*self*/) const {
    return ActionPlayer::GetCopy(held());
}
void BehaviourInstantTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                        bool selected) {
    Draw(held(), transform, variableTable, selected);
}
void BehaviourInstantTask::VisitFields(engine::FieldVisitor& v) {
    // Visits the reference but not the bound task or its flag, which are runtime state of this
    // instance.
    v.Field("behaviour", behaviour);
}

// --- BehaviourDurationalTask ---

bool BehaviourDurationalTask::needCopy() const {
    const auto& task = held();
    return task && task->needCopy();
}
bool BehaviourDurationalTask::needUpdate() const {
    const auto& task = held();
    return task && task->needUpdate();
}
void BehaviourDurationalTask::Enter(IVariableTable* variableTable) {
    ForwardDurational(held(), [&](IDurationalTask& t) { t.Enter(variableTable); });
}
void BehaviourDurationalTask::Do(IVariableTable* variableTable, float normalizedTime) {
    ForwardDurational(held(), [&](IDurationalTask& t) { t.Do(variableTable, normalizedTime); });
}
void BehaviourDurationalTask::Exit(IVariableTable* variableTable) {
    ForwardDurational(held(), [&](IDurationalTask& t) { t.Exit(variableTable); });
}
// When self comes back, the users that took it share one binding and one held task.
DurationalTaskPtr BehaviourDurationalTask::GetCopy(const Ptr& self) const {
    return CopyDurational(held(), self);
}
void BehaviourDurationalTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                                           bool selected) {
    Draw(held(), transform, variableTable, selected);
}
void BehaviourDurationalTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("behaviour", behaviour);
}

}  // namespace ActionPlayer
