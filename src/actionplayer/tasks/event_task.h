// "Event/Instant": a durational task that listens for one game event from Enter to Exit and runs
// an instant task on each delivery, with the event's sender as the table.
//
// Each run remembers the handler list it subscribed to at Enter (weakly: a dispatcher that goes
// away takes its lists with it), so Exit removes exactly that subscription, from that dispatcher,
// and never touches a dispatcher that no longer exists. A task that is destroyed while subscribed
// removes its subscriptions first.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "actionplayer/tasks/task.h"
#include "core/game_event_dispatcher.h"
#include "core/game_event_type_info.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

/// The table a game event's sender stands for: a sender holding an IVariableTable*, an exporter,
/// an engine object or component, an object handle or a boxed object that is a table; else none.
IVariableTable* TableOfSender(const std::any& sender);

/// One with-args handler added to one dispatcher's list of one event type. The list is held weakly:
/// removing it later is safe when the dispatcher has gone (there is nothing left to remove then).
class HandlerSubscription {
public:
    HandlerSubscription() = default;
    /// Adds the handler (with no handling thread) and remembers the list it went to.
    static HandlerSubscription Add(GameEventDispatcher& dispatcher, const GameEventType& type,
                                   GameEventHandlerWithArgs handler, std::int32_t priority);
    /// Removes one equal handler from that list; nothing when the dispatcher is gone.
    void Remove(const GameEventHandlerWithArgs& handler);
    bool dispatcherAlive() const { return !m_list.expired(); }

private:
    std::weak_ptr<GameEventDispatcherInternal> m_list;
};

class EventTask : public CopiedDurationalTask {
public:
    static constexpr const char* kMenu = "Event/Instant";
    static constexpr const char* kDispatcherTooltip = "Null For Global Game Event";

    EventTask() = default;
    /// A new task with the authored fields of `other` and none of its subscriptions.
    EventTask(const EventTask& other);
    EventTask& operator=(const EventTask&) = delete;
    ~EventTask() override;

    /// The dispatcher's owner; an unbound reference, or one that reads none, means the global one.
    Class<IGameEventDispatcher*>::Ref dispatcher;
    GameEventSelector gameEvent;
    std::int32_t priority = 0;
    InstantTaskPtr task;

    bool needCopy() const override { return task && task->needCopy(); }
    bool needUpdate() const override { return false; }
    void Enter(IVariableTable* variableTable) override;
    void Do(IVariableTable*, float) override {}
    void Exit(IVariableTable* variableTable) override;
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                      bool selected) override;
    /// Reading refuses an event identifier that names no message class (an empty one is "none").
    void VisitFields(engine::FieldVisitor& v) override;

    /// The dispatcher Enter and Exit choose for a table.
    GameEventDispatcher& ChooseDispatcher(IVariableTable* variableTable) const;
    /// Subscriptions made by Enter and not yet removed.
    std::size_t subscriptionCount() const;

private:
    struct Subscription {
        IVariableTable* table = nullptr;  // the table of the Enter that made it
        HandlerSubscription subscription;
    };

    void OnEvent(const GameEventArgs& args);
    GameEventHandlerWithArgs Handler();

    std::vector<Subscription> m_subscriptions;
};

/// A typed subscription that callers attach callbacks to.
class IOnEvent {
public:
    using Callback = Delegate<void(const GameEventArgs&)>;
    virtual ~IOnEvent() = default;
    virtual void AddOnEvent(Callback callback) = 0;
    virtual void RemoveOnEvent(const Callback& callback) = 0;
    virtual void Start(GameEventDispatcher& dispatcher) = 0;
    virtual void End(GameEventDispatcher& dispatcher) = 0;
};

/// The sender and message of the last event any typed subscription handled. The message is held
/// (retained) until the next one replaces it, so a pooled message stays valid while it is named.
class BaseOnEvent : public IOnEvent {
public:
    static const std::any& sender() { return s_sender; }
    static GameEvent* message() { return s_message; }
    /// Forgets the last event (releases the held message).
    static void ClearLast();

protected:
    static void Remember(const GameEventArgs& args, GameEvent* typedMessage);

private:
    static inline std::any s_sender;
    static inline GameEvent* s_message = nullptr;
};

/// Subscribes to event type T at `priority`: each delivery records the sender and message (the
/// message only when it is a T) and raises the attached callbacks. Destroyed while subscribed, it
/// removes its subscriptions from the dispatchers that still exist.
template <class T>
class BaseOnEventOf : public BaseOnEvent {
public:
    std::int32_t priority = 0;

    BaseOnEventOf() = default;
    BaseOnEventOf(const BaseOnEventOf&) = delete;
    BaseOnEventOf& operator=(const BaseOnEventOf&) = delete;
    ~BaseOnEventOf() override {
        for (auto& started : m_started) started.subscription.Remove(Handler());
    }

    void AddOnEvent(Callback callback) override { m_callbacks.push_back(std::move(callback)); }
    void RemoveOnEvent(const Callback& callback) override {
        for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
            if (*it == callback) {
                m_callbacks.erase(it);
                return;
            }
        }
    }
    void Start(GameEventDispatcher& dispatcher) override {
        m_started.push_back(
            {&dispatcher, HandlerSubscription::Add(dispatcher, GameEventType::Of<T>(), Handler(), priority)});
    }
    void End(GameEventDispatcher& dispatcher) override {
        for (auto it = m_started.begin(); it != m_started.end(); ++it) {
            if (it->dispatcher == &dispatcher && it->subscription.dispatcherAlive()) {
                it->subscription.Remove(Handler());
                m_started.erase(it);
                return;
            }
        }
    }

private:
    struct Started {
        const GameEventDispatcher* dispatcher;  // compared only, never followed
        HandlerSubscription subscription;
    };

    GameEventHandlerWithArgs Handler() {
        return GameEventHandlerWithArgs::Bind<&BaseOnEventOf::OnEvent>(this);
    }
    void OnEvent(const GameEventArgs& args) {
        Remember(args, dynamic_cast<T*>(args.message));
        // A callback may detach others (or itself), or end this subscription: walk a snapshot and
        // touch nothing of this object afterwards.
        const std::vector<Callback> callbacks = m_callbacks;
        for (const Callback& callback : callbacks) callback(args);
    }

    std::vector<Callback> m_callbacks;
    std::vector<Started> m_started;
};

}  // namespace ActionPlayer
