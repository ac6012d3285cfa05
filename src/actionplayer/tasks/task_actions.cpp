#include "actionplayer/tasks/task_actions.h"

#include <type_traits>
#include <utility>
#include <vector>

#include "core/logic_pool.h"
#include "engine/field_visitor.h"

namespace ActionPlayer {

namespace {

// The task calls of the task actions running now on this thread, and the tasks dropped while one
// runs: they are released when the outermost call returns (or unwinds), never under a running call.
// Per thread, as the handle each call used to copy was.
thread_local int t_taskCallDepth = 0;
thread_local bool t_tasksDropped = false;

std::vector<std::shared_ptr<const void>>& DroppedTasks() {
    thread_local std::vector<std::shared_ptr<const void>> dropped;
    return dropped;
}

// Out of line: the call scopes' common path is a counter and a test.
[[gnu::cold, gnu::noinline]] void ReleaseDroppedTasks() {
    // Swapped out first: a task's destructor may drop another task action's task.
    std::vector<std::shared_ptr<const void>>& pending = DroppedTasks();
    while (!pending.empty()) {
        std::vector<std::shared_ptr<const void>> dropped;
        dropped.swap(pending);
    }
    t_tasksDropped = false;
}

struct TaskCallScope {
    TaskCallScope() { ++t_taskCallDepth; }
    ~TaskCallScope() {
        if (--t_taskCallDepth == 0 && t_tasksDropped) ReleaseDroppedTasks();
    }
    TaskCallScope(const TaskCallScope&) = delete;
    TaskCallScope& operator=(const TaskCallScope&) = delete;
};

// Empties `task`; under a running task call the task is kept until that call returns.
template <class Ptr>
void DropTask(Ptr& task) {
    if (t_taskCallDepth > 0 && task) {
        DroppedTasks().push_back(std::move(task));
        t_tasksDropped = true;
    }
    task.reset();
}

template <class Ptr>
void ReplaceTask(Ptr& task, Ptr next) {
    DropTask(task);
    task = std::move(next);
}

// `task` becomes TakeTask(authored). A shared task the instance already holds (an instance kept in
// its slot takes the same task again) stays as it is: nothing to drop, no handle to copy.
template <class Ptr>
void RetakeTask(Ptr& task, const Ptr& authored) {
    if (authored && authored->needCopy()) {
        ReplaceTask(task, GetCopy(authored));
    } else if (task != authored) {
        ReplaceTask(task, authored);
    }
}

// The data's task, none without data (a reference either way: no handle is copied).
template <class Data>
const auto& AuthoredTask(const Data* data) {
    static const std::remove_cvref_t<decltype(data->task)> none;
    return data ? data->task : none;
}

// The machine's table through the non-virtual form (the non-const one is the holder interface's).
IVariableTable* TableOf(const BaseAction& action) {
    return action.variableTable();
}

}  // namespace

// The authoring view draws the authored task, never the copy; the framework's tasks draw nothing,
// so no transform is handed down.

// --- DurationalTaskAction ---

const BaseActionData* DurationalTaskAction::actionData() const {
    return data;
}

DurationalTaskAction::~DurationalTaskAction() {
    DropTask(m_task);
}

void DurationalTaskAction::Init() {
    RetakeTask(m_task, AuthoredTask(data));
}

void DurationalTaskAction::Enter() {
    if (!m_task) return;
    const TaskCallScope scope;  // keeps the task should its call drop it
    IDurationalTask* const task = m_task.get();
    IVariableTable* table = TableOf(*this);
    task->Enter(table);
    if (validateUpdateConditions()) task->Do(table, normalizedTime());
}

void DurationalTaskAction::Update() {
    if (!m_task) return;
    const TaskCallScope scope;
    m_task->Do(TableOf(*this), normalizedTime());
}

void DurationalTaskAction::Exit() {
    if (!m_task) return;
    const TaskCallScope scope;
    IDurationalTask* const task = m_task.get();
    IVariableTable* table = TableOf(*this);
    if (validateUpdateConditions()) task->Do(table, normalizedTime());
    task->Exit(table);
}

void DurationalTaskAction::OnDrawGizmos() {
    if (data && data->task) data->task->OnDrawGizmos(nullptr, TableOf(*this), false);
}

void DurationalTaskAction::OnDrawGizmosRunning() {
    if (data && data->task) data->task->OnDrawGizmos(nullptr, TableOf(*this), true);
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

InstantTaskAction::~InstantTaskAction() {
    DropTask(m_task);
}

void InstantTaskAction::Init() {
    RetakeTask(m_task, AuthoredTask(data));
}

void InstantTaskAction::Enter() {
    if (!m_task || !data || data->update) return;
    const TaskCallScope scope;
    IInstantTask* const task = m_task.get();
    if (validateUpdateConditions()) task->Do(TableOf(*this));
}

void InstantTaskAction::Update() {
    if (!m_task) return;
    const TaskCallScope scope;
    m_task->Do(TableOf(*this));
}

void InstantTaskAction::Exit() {
    // Only the every-frame shape has an exit: one more run, without the update conditions.
    if (!m_task || !data || !data->update) return;
    const TaskCallScope scope;
    m_task->Do(TableOf(*this));
}

void InstantTaskAction::OnDrawGizmos() {
    if (data && data->task) data->task->OnDrawGizmos(nullptr, TableOf(*this), false);
}

void InstantTaskAction::OnDrawGizmosRunning() {
    if (data && data->task) data->task->OnDrawGizmos(nullptr, TableOf(*this), true);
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
