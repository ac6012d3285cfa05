#include "actionplayer/tasks/task_actions.h"

#include "core/logic_pool.h"
#include "engine/field_visitor.h"

namespace ActionPlayer {

// The authoring view draws the authored task, never the copy; the framework's tasks draw nothing,
// so no transform is handed down.

// --- DurationalTaskAction ---

const BaseActionData* DurationalTaskAction::actionData() const {
    return data;
}

void DurationalTaskAction::Init() {
    m_task = TakeTask(data ? data->task : nullptr);
}

void DurationalTaskAction::Enter() {
    if (!m_task) return;
    const DurationalTaskPtr task = m_task;  // held: the task may release this action's machine
    IVariableTable* table = variableTable();
    task->Enter(table);
    if (validateUpdateConditions()) task->Do(table, normalizedTime());
}

void DurationalTaskAction::Update() {
    if (!m_task) return;
    const DurationalTaskPtr task = m_task;
    task->Do(variableTable(), normalizedTime());
}

void DurationalTaskAction::Exit() {
    if (!m_task) return;
    const DurationalTaskPtr task = m_task;
    IVariableTable* table = variableTable();
    if (validateUpdateConditions()) task->Do(table, normalizedTime());
    task->Exit(table);
}

void DurationalTaskAction::OnDrawGizmos() {
    if (data && data->task) data->task->OnDrawGizmos(nullptr, variableTable(), false);
}

void DurationalTaskAction::OnDrawGizmosRunning() {
    if (data && data->task) data->task->OnDrawGizmos(nullptr, variableTable(), true);
}

std::unique_ptr<BaseAction> DurationalTaskActionData::CreateInstance() {
    auto action = BaseAction::Pop<DurationalTaskAction>();
    action->data = this;
    return action;
}

void DurationalTaskActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("endless", endless);
    v.Field("task", task);
}

// --- InstantTaskAction ---

const BaseActionData* InstantTaskAction::actionData() const {
    return data;
}

void InstantTaskAction::Init() {
    m_task = TakeTask(data ? data->task : nullptr);
}

void InstantTaskAction::Enter() {
    if (!m_task || !data || data->update) return;
    const InstantTaskPtr task = m_task;
    if (validateUpdateConditions()) task->Do(variableTable());
}

void InstantTaskAction::Update() {
    if (!m_task) return;
    const InstantTaskPtr task = m_task;
    task->Do(variableTable());
}

void InstantTaskAction::Exit() {
    // Only the every-frame shape has an exit: one more run, without the update conditions.
    if (!m_task || !data || !data->update) return;
    const InstantTaskPtr task = m_task;
    task->Do(variableTable());
}

void InstantTaskAction::OnDrawGizmos() {
    if (data && data->task) data->task->OnDrawGizmos(nullptr, variableTable(), false);
}

void InstantTaskAction::OnDrawGizmosRunning() {
    if (data && data->task) data->task->OnDrawGizmos(nullptr, variableTable(), true);
}

std::unique_ptr<BaseAction> InstantTaskActionData::CreateInstance() {
    auto action = BaseAction::Pop<InstantTaskAction>();
    action->data = this;
    return action;
}

void InstantTaskActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("update", update);
    v.Field("endless", endless);
    v.Field("task", task);
}

// --- LoadUnitAction ---

const BaseActionData* LoadUnitAction::actionData() const {
    return data;
}

LoadUnitActionData::LoadUnitActionData() : preloadCount(std::make_shared<Struct<std::int32_t>::Const>(0)) {}

std::unique_ptr<BaseAction> LoadUnitActionData::CreateInstance() {
    auto action = BaseAction::Pop<LoadUnitAction>();
    action->data = this;
    return action;
}

std::string LoadUnitActionData::displayInfo() const {
    return "Load Unit: " + (unitPrefab ? unitPrefab->ToString() : std::string("null"));
}

void LoadUnitActionData::Preload(IVariableTable* table) {
    LogicBehaviour* prefab = unitPrefab ? unitPrefab->GetValue(table) : nullptr;
    const std::int32_t count = Required(preloadCount, "preloadCount").GetValue(table);
    if (count > 0 && prefab != nullptr) LogicPoolExtension::Prespawn(prefab, count);
}

void LoadUnitActionData::Unload(IVariableTable* table) {
    LogicBehaviour* prefab = unitPrefab ? unitPrefab->GetValue(table) : nullptr;
    const std::int32_t count = Required(preloadCount, "preloadCount").GetValue(table);
    if (count > 0 && prefab != nullptr) LogicPoolExtension::Free(prefab, count);
}

void LoadUnitActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("unitPrefab", unitPrefab);
    v.Field("preloadCount", preloadCount);
}

// --- TestActionData ---

void TestActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("durational", durational);
    v.Field("endless", endless);
}

}  // namespace ActionPlayer
