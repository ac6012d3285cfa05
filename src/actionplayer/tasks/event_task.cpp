#include "actionplayer/tasks/event_task.h"

#include "actionplayer/tasks/composite_tasks.h"
#include "engine/component.h"
#include "engine/field_visitor.h"
#include "variables/object_handle.h"

namespace ActionPlayer {

IVariableTable* TableOfSender(const std::any& sender) {
    if (!sender.has_value()) return nullptr;
    if (const auto* table = std::any_cast<IVariableTable*>(&sender)) return *table;
    if (const auto* exporter = std::any_cast<IVariableExporter*>(&sender))
        return *exporter ? dynamic_cast<IVariableTable*>(*exporter) : nullptr;
    if (const auto* component = std::any_cast<engine::Component*>(&sender))
        return *component ? dynamic_cast<IVariableTable*>(*component) : nullptr;
    if (const auto* object = std::any_cast<engine::Object*>(&sender))
        return *object ? dynamic_cast<IVariableTable*>(*object) : nullptr;
    if (const auto* handle = std::any_cast<variables::ObjectHandle>(&sender))
        return handle->As<IVariableTable>();
    if (const auto* boxed = std::any_cast<variables::object>(&sender)) return AsTable(*boxed);
    return nullptr;
}

// --- HandlerSubscription ---

HandlerSubscription HandlerSubscription::Add(GameEventDispatcher& dispatcher, const GameEventType& type,
                                             GameEventHandlerWithArgs handler, std::int32_t priority) {
    dispatcher.AddEventHandler(type, std::move(handler), priority);
    HandlerSubscription subscription;
    subscription.m_list = dispatcher.GetGameEvent(type);
    return subscription;
}

void HandlerSubscription::Remove(const GameEventHandlerWithArgs& handler) {
    if (const auto list = m_list.lock()) list->Remove(handler);
    m_list.reset();
}

// --- EventTask ---

EventTask::EventTask(const EventTask& other)
    : engine::Authored(other),
      CopiedDurationalTask(other),
      dispatcher(other.dispatcher),
      gameEvent(other.gameEvent),
      priority(other.priority),
      task(other.task) {}

EventTask::~EventTask() {
    // An Exit that never came must not leave a handler that points at this task.
    for (auto& s : m_subscriptions) s.subscription.Remove(Handler());
}

GameEventHandlerWithArgs EventTask::Handler() {
    return GameEventHandlerWithArgs::Bind<&EventTask::OnEvent>(this);
}

GameEventDispatcher& EventTask::ChooseDispatcher(IVariableTable* variableTable) const {
    if (VariableRefExtension::NotNullOrEmpty(&dispatcher)) {
        if (IGameEventDispatcher* owner = dispatcher.GetValue(variableTable)) return owner->dispatcher();
    }
    return GameEventDispatcher::globalDispatcher();
}

void EventTask::Enter(IVariableTable* variableTable) {
    GameEventDispatcher& chosen = ChooseDispatcher(variableTable);
    // A selector that names no message class ("none") subscribes nothing.
    const GameEventType* type = gameEvent.type();
    if (type == nullptr) return;
    m_subscriptions.push_back({variableTable, HandlerSubscription::Add(chosen, *type, Handler(), priority)});
}

void EventTask::Exit(IVariableTable* variableTable) {
    // The most recent subscription of this table: a shared task may run on several tables at once.
    for (auto it = m_subscriptions.rbegin(); it != m_subscriptions.rend(); ++it) {
        if (it->table != variableTable) continue;
        it->subscription.Remove(Handler());
        m_subscriptions.erase(std::next(it).base());
        return;
    }
}

std::size_t EventTask::subscriptionCount() const {
    return m_subscriptions.size();
}

void EventTask::OnEvent(const GameEventArgs& args) {
    if (!task) return;
    // The instant task may end this run, or destroy the object that owns this task: hold the child
    // and touch nothing of this task after the call.
    const InstantTaskPtr child = task;
    child->Do(TableOfSender(args.sender()));
}

DurationalTaskPtr EventTask::GetCopy(const Ptr& self) const {
    if (!needCopy()) return self;
    auto copy = std::make_shared<EventTask>(*this);
    copy->task = ActionPlayer::GetCopy(task);
    return copy;
}

void EventTask::OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                             bool selected) {
    if (task) task->OnDrawGizmos(transform, variableTable, selected);
}

void EventTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("dispatcher", dispatcher);
    if (v.Enter("gameEvent")) {
        v.Value(gameEvent);
        if (v.reading() && !gameEvent.hash.empty() &&
            GameEventTypeInfo::instance().Find(gameEvent.hash) == nullptr)
            v.Fail("unknown game event id '" + gameEvent.hash + "'");
        v.Leave();
    }
    v.Field("priority", priority);
    v.Field("task", task);
}

// --- BaseOnEvent ---

void BaseOnEvent::Remember(const GameEventArgs& args, GameEvent* typedMessage) {
    s_sender = args.sender();
    // Hold the new message before letting the old one go back to its pool (they may be the same).
    GameEventExtension::Retain(typedMessage);
    GameEventExtension::Release(s_message);
    s_message = typedMessage;
}

void BaseOnEvent::ClearLast() {
    s_sender.reset();
    GameEventExtension::Release(s_message);
    s_message = nullptr;
}

}  // namespace ActionPlayer
