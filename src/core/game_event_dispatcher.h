// Per-object and global dispatch of game events: handlers per message class in descending
// priority (first added first among equals), delivery serialised across the whole bus. A send made
// while a handler runs is queued and delivered by the delivering thread as soon as that handler
// returns.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/delegate.h"
#include "core/game_event.h"

class GameEventDispatcher;

/// What a with-args handler receives. For a message heard on the global channel, `dispatcher` is
/// still the dispatcher it was sent on.
struct GameEventArgs {
    GameEventDispatcher* dispatcher = nullptr;
    GameEvent* message = nullptr;
    const std::any& sender() const;
};

using GameEventHandler = Delegate<void()>;
using GameEventHandlerWithArgs = Delegate<void(const GameEventArgs&)>;

/// One registered handler.
struct DelegateInfo {
    int32_t priority = 0;
    GameEventHandler handler;
    GameEventHandlerWithArgs handlerWithArgs;
    bool withArgs = false;
    /// Recorded only: every handler runs on the thread that delivers.
    std::thread::id handleThread;
    /// Removed while a walk was in progress; erased when the last walk ends.
    bool removed = false;
};

/// One send in progress: the dispatcher it was made on, or nullptr once a handler has destroyed
/// that dispatcher. A dispatcher's destructor empties every delivery of its own that is still
/// running (sends nest when a handler's queued sends are delivered), so the rest of that send
/// never hands out a destroyed dispatcher.
class GameEventDelivery {
public:
    explicit GameEventDelivery(GameEventDispatcher* dispatcher);
    ~GameEventDelivery();
    GameEventDelivery(const GameEventDelivery&) = delete;
    GameEventDelivery& operator=(const GameEventDelivery&) = delete;

    GameEventDispatcher* dispatcher() const;
    /// Empties every running delivery made on `dispatcher` (it is being destroyed).
    static void Forget(const GameEventDispatcher* dispatcher);

private:
    std::atomic<GameEventDispatcher*> m_dispatcher;
    GameEventDelivery* m_previous = nullptr;
    GameEventDelivery* m_next = nullptr;
};

/// The handler list of one message class on one dispatcher.
class GameEventDispatcherInternal {
public:
    void Add(DelegateInfo info);
    /// Removes the first live record with this handler; false when there is none.
    bool Remove(const GameEventHandler& handler);
    bool Remove(const GameEventHandlerWithArgs& handler);
    /// Calls every record in order, holding the list's lock for the whole walk. The successor of a
    /// record is taken before its call: a record added during the walk behind that successor is
    /// reached, one added between the two is not; removed records are skipped. Each call reads the
    /// sending dispatcher from `delivery`, which reads nullptr once that dispatcher is destroyed.
    void Deliver(const GameEventDelivery& delivery, GameEvent* message);
    std::size_t count() const;

    /// The lock around each single handler call of the whole bus.
    static std::mutex& invokeMethodLock();

private:
    template <class H>
    bool RemoveFirst(const H& handler, bool withArgs);
    void Sweep();

    mutable std::recursive_mutex m_lock;
    std::list<DelegateInfo> m_handlers;
    int m_walkDepth = 0;
    bool m_needsSweep = false;
};

/// The queue of sends made while a handler call is in progress.
class GameEventSequence {
public:
    static bool sending();
    static void set_sending(bool value);
    static void Enqueue(GameEventDispatcher* dispatcher, const GameEventType& type, GameEvent* message);
    /// Queues the send when a handler call is in progress; false (nothing queued) otherwise. The
    /// test and the append are one step, so a send from another thread cannot slip in after the
    /// delivering thread's last drain and wait in the queue.
    static bool EnqueueIfSending(GameEventDispatcher* dispatcher, const GameEventType& type,
                                 GameEvent* message);
    /// Drops the queued sends of a dispatcher that is going away.
    static void Forget(const GameEventDispatcher* dispatcher);
    /// Delivers queued sends first in, first out until the queue is empty.
    static void Dequeue();
};

class GameEventDispatcher {
public:
    GameEventDispatcher();
    /// `sender` is what handlers read as GameEventArgs::sender(); `senderText` its text form (a
    /// string sender is its own text).
    explicit GameEventDispatcher(std::any sender, std::string senderText = {});
    /// Sends still queued on this dispatcher are dropped. Destroyed by one of its own handlers, the
    /// send in progress goes on: its remaining handlers, and the global channel's, receive it with
    /// no dispatcher (GameEventArgs::dispatcher is nullptr, the sender reads empty).
    ~GameEventDispatcher();
    GameEventDispatcher(const GameEventDispatcher&) = delete;
    GameEventDispatcher& operator=(const GameEventDispatcher&) = delete;

    /// The global channel, with the sender "GlobalGameEvent".
    static GameEventDispatcher& globalDispatcher();

    /// Throws ArgumentException "Add Event Handle To Non Game Event Type: <class>" when `type` is
    /// not a message class.
    void AddEventHandler(const GameEventType& type, GameEventHandler handler, int32_t priority = 0,
                         std::optional<std::thread::id> handleThread = {});
    void AddEventHandler(const GameEventType& type, GameEventHandlerWithArgs handler, int32_t priority = 0,
                         std::optional<std::thread::id> handleThread = {});
    template <class T>
    void AddEventHandler(GameEventHandler handler, int32_t priority = 0,
                         std::optional<std::thread::id> handleThread = {}) {
        Add(GameEventType::Of<T>(), MakeInfo(std::move(handler), priority, handleThread));
    }
    template <class T>
    void AddEventHandler(GameEventHandlerWithArgs handler, int32_t priority = 0,
                         std::optional<std::thread::id> handleThread = {}) {
        Add(GameEventType::Of<T>(), MakeInfo(std::move(handler), priority, handleThread));
    }

    void RemoveEventHandler(const GameEventType& type, const GameEventHandler& handler);
    void RemoveEventHandler(const GameEventType& type, const GameEventHandlerWithArgs& handler);
    template <class T>
    void RemoveEventHandler(const GameEventHandler& handler) {
        RemoveEventHandler(GameEventType::Of<T>(), handler);
    }
    template <class T>
    void RemoveEventHandler(const GameEventHandlerWithArgs& handler) {
        RemoveEventHandler(GameEventType::Of<T>(), handler);
    }

    /// Delivers to this dispatcher's handlers of the class, then to the global ones. The message
    /// may be nullptr; a pooled message returns to its pool when its last send completes.
    void SendMessage(const GameEventType& type, GameEvent* message = nullptr);
    template <class T>
    void SendMessage(T* message = nullptr) {
        SendMessage(GameEventType::Of<T>(), message);
    }

    /// Whether this dispatcher (or, for an ordinary dispatcher, the global one) has a handler list
    /// for the class. A list stays once made, even when emptied, until ClearHandlers.
    bool IsListened(const GameEventType& type);
    template <class T>
    bool IsListened() {
        return IsListened(GameEventType::Of<T>());
    }
    void ClearHandlers();
    std::shared_ptr<GameEventDispatcherInternal> GetGameEvent(const GameEventType& type);
    std::shared_ptr<GameEventDispatcherInternal> GetOrCreateGameEvent(const GameEventType& type);

    bool isGlobalDispatcher() const { return this == &globalDispatcher(); }
    const std::any& sender() const { return m_sender; }
    /// The sender's text form, or "Dataless Dispatcher" without a sender.
    std::string ToString() const;

private:
    template <class H>
    static DelegateInfo MakeInfo(H handler, int32_t priority, std::optional<std::thread::id> thread);
    void Add(const GameEventType& type, DelegateInfo info);

    std::any m_sender;
    std::string m_senderText;
    std::mutex m_mapLock;
    std::map<uint32_t, std::shared_ptr<GameEventDispatcherInternal>>
        m_gameEvents;  // looked up, never iterated
};

/// An object that owns a dispatcher (units, capture points, modes).
class IGameEventDispatcher {
public:
    virtual ~IGameEventDispatcher() = default;
    virtual GameEventDispatcher& dispatcher() = 0;
};

namespace IGameEventDispatcherExtension {
template <class T, class H>
void AddEventHandler(IGameEventDispatcher& holder, H handler, int32_t priority = 0,
                     std::optional<std::thread::id> handleThread = {}) {
    holder.dispatcher().AddEventHandler<T>(std::move(handler), priority, handleThread);
}
template <class T, class H>
void RemoveEventHandler(IGameEventDispatcher& holder, const H& handler) {
    holder.dispatcher().RemoveEventHandler<T>(handler);
}
template <class H>
void AddEventHandler(IGameEventDispatcher& holder, const GameEventType& type, H handler, int32_t priority = 0,
                     std::optional<std::thread::id> handleThread = {}) {
    holder.dispatcher().AddEventHandler(type, std::move(handler), priority, handleThread);
}
template <class H>
void RemoveEventHandler(IGameEventDispatcher& holder, const GameEventType& type, const H& handler) {
    holder.dispatcher().RemoveEventHandler(type, handler);
}
}  // namespace IGameEventDispatcherExtension

template <class H>
DelegateInfo GameEventDispatcher::MakeInfo(H handler, int32_t priority,
                                           std::optional<std::thread::id> thread) {
    DelegateInfo info;
    info.priority = priority;
    info.handleThread = thread.value_or(std::this_thread::get_id());
    if constexpr (std::is_same_v<H, GameEventHandler>) {
        info.handler = std::move(handler);
    } else {
        info.handlerWithArgs = std::move(handler);
        info.withArgs = true;
    }
    return info;
}
