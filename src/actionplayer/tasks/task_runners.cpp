/*
 * Runs an authored task from a component's lifecycle callbacks, against the variable table of a
 * target holder. Awake settles the target and takes the task; the runners then call Run, or the
 * Enter, Update and Exit steps, from their own callbacks. Flags on the runner keep the task from
 * being taken twice and keep Enter and Exit paired.
 */
#include "actionplayer/tasks/task_runners.h"

#include "core/component_extension.h"
#include "engine/field_visitor.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/node.h"
#include "variables/cast_cache.h"

namespace ActionPlayer {

engine::Component* FindHolderInParent(const engine::Component& component) {
    IVariableHolder* holder = ComponentExtension::GetInterfaceInParent<IVariableHolder>(&component);
    return variables::CachedDynamicCast<engine::Component>(holder);
}

// The target is stored as a component, so the holder interface is recovered by a cast; a target
// that is no holder gives a null table.
IVariableTable* TableOfHolder(const engine::Ref<engine::Component>& target) {
    auto* holder = variables::CachedDynamicCast<IVariableHolder>(target.get());
    return holder != nullptr ? holder->variableTable() : nullptr;
}

// --- BaseRunTaskBehaviour ---

void BaseRunTaskBehaviour::FindHolder() {
    // With the flag set, the search result replaces the authored target.
    if (fillVariableTableAbove) target = FindHolderInParent(*this);
}

void BaseRunTaskBehaviour::Awake() {
    FindHolder();
    CopyTask();
}

void BaseRunTaskBehaviour::OnValidate() {
    FindHolder();
}

void BaseRunTaskBehaviour::VisitFields(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("fillVariableTableAbove", fillVariableTableAbove);
}

// --- BaseRunInstantTask ---

void BaseRunInstantTask::VisitFields(engine::FieldVisitor& v) {
    BaseRunTaskBehaviour::VisitFields(v);
    v.Field("task", task);
}

void BaseRunInstantTask::CopyTask() {
    if (m_copied) return;
    // Set before the task is taken, so later calls from Run, Start or EnterTask keep the same
    // instance.
    m_copied = true;
    task = TakeTask(task);
}

void BaseRunInstantTask::Run() {
    CopyTask();
    if (!task) return;
    const InstantTaskPtr held = task;  // the task may destroy this runner
    held->Do(variableTable());
}

// --- BaseRunDurationalTask ---

void BaseRunDurationalTask::VisitFields(engine::FieldVisitor& v) {
    BaseRunTaskBehaviour::VisitFields(v);
    v.Field("task", task);
}

void BaseRunDurationalTask::CopyTask() {
    if (m_copied) return;
    m_copied = true;
    task = TakeTask(task);
}

void BaseRunDurationalTask::EnterTask() {
    CopyTask();
    if (!task || m_entered) return;
    // Set before the call, so a nested EnterTask from inside Enter does nothing.
    m_entered = true;
    const DurationalTaskPtr held = task;
    held->Enter(variableTable());
}

void BaseRunDurationalTask::UpdateTask() {
    if (!task || !m_entered || !task->needUpdate()) return;
    const DurationalTaskPtr held = task;
    // No CopyTask is needed, since m_entered implies EnterTask has made it. The normalized time
    // passed is 0 on every update.
    held->Do(variableTable(), 0.0f);
}

void BaseRunDurationalTask::ExitTask() {
    if (!task || !m_entered) return;
    m_entered = false;
    const DurationalTaskPtr held = task;
    held->Exit(variableTable());
}

// --- the runners ---

void RunTaskOnAwake::Awake() {
    BaseRunInstantTask::Awake();
    Run();
}

void RunTaskOnStart::Start() {
    Run();
}

void RunTaskOnEnable::OnEnable() {
    Run();
}

void RunTaskOnDisable::OnDisable() {
    Run();
}

void RunTaskOnDestroy::OnDestroy() {
    Run();
}

void RunInstantTaskOnUpdate::Start() {
    CopyTask();
    if (!task) set_enabled(false);
}

void RunInstantTaskOnUpdate::Update() {
    if (!task) return;
    const InstantTaskPtr held = task;
    IVariableTable* table = variableTable();
    // The error handler tests this reference before it reads the node's name.
    const engine::Ref<engine::Component> self(this);  // the task may destroy this runner
    engine::GuardedCall(
        "RunInstantTaskOnUpdate", [&] { held->Do(table); },
        [&self](const std::exception& e) {
            const std::string where = self ? self->node().name() : std::string("a destroyed object");
            engine::Debug::LogError(engine::ExceptionText(e) + "\nRunInstantTaskOnUpdate on " + where);
        });
}

void RunInstantTaskOnLateUpdate::Start() {
    CopyTask();
    if (!task) set_enabled(false);
}

void RunInstantTaskOnLateUpdate::LateUpdate() {
    Run();
}

void RunDurationalTask::Start() {
    // With lifeTime set, the task spans Start to OnDestroy; otherwise OnEnable to OnDisable. Two
    // enable and disable cycles thus give one Enter and Exit pair or two.
    if (lifeTime) EnterTask();
}

void RunDurationalTask::OnEnable() {
    if (!lifeTime) EnterTask();
}

void RunDurationalTask::OnDisable() {
    if (!lifeTime) ExitTask();
}

void RunDurationalTask::OnDestroy() {
    if (lifeTime) ExitTask();
}

void RunDurationalTask::VisitFields(engine::FieldVisitor& v) {
    // Calls the common base directly, so that lifeTime is visited before task.
    BaseRunTaskBehaviour::VisitFields(v);
    v.Field("lifeTime", lifeTime);
    v.Field("task", task);
}

}  // namespace ActionPlayer
