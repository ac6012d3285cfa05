/*
 * Connects a collider listener to an authored durational task while the action runs. Entering
 * starts a listener for the owner unit and hooks two handlers to it, which turn contact begin and
 * end into the task's Enter and Exit. Update runs the task's Do for each live contact on chosen
 * logic frames. All three paths pass the unit through the static currentTarget, set just before
 * the task call. Stopping ends the contacts first and unhooks the handlers afterwards.
 */
#include "physics/combat/listen_collider_action.h"

#include <vector>

#include "core/logic_time.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/type_registry.h"
#include "units/logic_unit.h"
#include "variables/cast_cache.h"

ListenColliderAction::ListenColliderAction()
    : m_onTargetEnter(ListenColliderInstance::Handler::Bind<&ListenColliderAction::OnTargetEnter>(this)),
      m_onTargetExit(ListenColliderInstance::Handler::Bind<&ListenColliderAction::OnTargetExit>(this)) {}

// The handlers go before the listener stops, the reverse of StopListening, so the exits raised by
// stopping cannot call into an object that is being destroyed.
ListenColliderAction::~ListenColliderAction() {
    // An instance freed while listening (its machine went without exiting it) leaves nothing behind.
    if (m_listener) {
        m_listener->OnEnter.Remove(m_onTargetEnter);
        m_listener->OnExit.Remove(m_onTargetExit);
        if (m_listener->data != nullptr) m_listener->data->StopListener(m_listener);
    }
}

const ActionPlayer::BaseActionData* ListenColliderAction::actionData() const {
    return data;
}

void ListenColliderAction::Init() {
    m_durationalTask = data != nullptr ? ActionPlayer::TakeTask(data->task) : nullptr;
}

void ListenColliderAction::Enter() {
    if (data == nullptr || !data->listenerCollider) return;
    StopListening();  // a listener of an entry that never exited
    m_listener = data->listenerCollider->StartListener(userData());
    m_listener->OnEnter.Add(m_onTargetEnter);
    m_listener->OnExit.Add(m_onTargetExit);
}

// currentTarget is shared by every action of this class, so it holds for this call only until
// another listener's event or update overwrites it.
void ListenColliderAction::OnTargetEnter(engine::Component* target) {
    currentTarget = variables::CachedDynamicCast<LogicUnit>(target);
    if (m_durationalTask) m_durationalTask->Enter(variableTable());
}

void ListenColliderAction::OnTargetExit(engine::Component* target) {
    currentTarget = variables::CachedDynamicCast<LogicUnit>(target);
    if (m_durationalTask) m_durationalTask->Exit(variableTable());
}

void ListenColliderAction::Update() {
    if (!m_listener || !m_durationalTask || data == nullptr) return;
    IVariableTable* table = variableTable();
    const std::int32_t interval = data->updateInterval ? data->updateInterval->GetValue(table) : 1;
    // With an interval of 3 the tasks run on logic frames 0, 3 and 6, while frame 4 gives 4 % 3 =
    // 1 and returns. Testing for a positive interval first also keeps zero out of the modulo.
    if (interval > 0 && LogicTime::logicFrame() % interval != 0) return;
    // The contacts as they are now: a task may end contacts (or the listener) while they are walked.
    const std::vector<engine::Ref<engine::Component>> contacts = m_listener->contacts;
    // A local copy, so a Do that replaces the member does not change the task used for the
    // remaining contacts.
    const ActionPlayer::DurationalTaskPtr task = m_durationalTask;
    for (const engine::Ref<engine::Component>& contact : contacts) {
        // A contact destroyed since the copy was taken, perhaps by an earlier Do, reads as none
        // here.
        if (!contact) continue;
        currentTarget = variables::CachedDynamicCast<LogicUnit>(contact.get());
        task->Do(table, 0.0f);
    }
}

void ListenColliderAction::Exit() {
    if (data == nullptr || !data->listenerCollider) return;
    StopListening();
}

void ListenColliderAction::StopListening() {
    if (!m_listener) return;
    // This copy keeps the instance alive through the exit tasks, which may themselves reset
    // m_listener.
    const std::shared_ptr<ListenColliderInstance> listener = m_listener;
    // Every remaining contact gets its target exit before the handlers go.
    if (listener->data != nullptr) listener->data->StopListener(listener);
    listener->OnEnter.Remove(m_onTargetEnter);
    listener->OnExit.Remove(m_onTargetExit);
    // An exit task can enter this action again and store a new listener, which must not be dropped
    // here.
    if (m_listener == listener) m_listener.reset();
}

ListenColliderActionData::ListenColliderActionData()
    : updateInterval(std::make_shared<Struct<std::int32_t>::Const>(1)) {}

std::unique_ptr<ActionPlayer::BaseAction> ListenColliderActionData::CreateInstance() {
    auto action = ActionPlayer::BaseAction::Pop<ListenColliderAction>();
    action->data = this;
    return action;
}

std::string ListenColliderActionData::displayInfo() const {
    return engine::Format("Listen Collider >> {0}", saveResult.ToString());
}

void ListenColliderActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("endless", endless);
    v.Field("update", update);
    expressions::OptionalField(v, "listenerCollider", listenerCollider);
    v.Field("saveResult", saveResult);
    v.Field("updateInterval", updateInterval);
    v.Field("task", task);
}
