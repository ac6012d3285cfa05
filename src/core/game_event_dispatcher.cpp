/*
 * Delivers a message to the handlers of the dispatcher it was sent on, then to those of the global
 * one, with one handler call at a time across the whole bus. SendMessage queues the send while a
 * handler runs; otherwise it walks the handler list of the class through Deliver and InvokeMethod,
 * which drains the queue after each call, so sends nest inside the walk that caused them. The
 * sending flag, the queue, the chain of running deliveries and the list counts are shared by all
 * dispatchers. Queue and chain hold raw dispatcher pointers, so a dispatcher's destructor has to
 * blank its own in both.
 */
#include "core/game_event_dispatcher.h"

#include <algorithm>

#include "engine/exception.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/type_registry.h"

namespace {

// One queued send. A null dispatcher marks an entry dropped by Forget; it stays in the ring and
// Dequeue skips it.
struct SendData {
    GameEventDispatcher* dispatcher;
    const GameEventType* type;
    GameEvent* message;
};

// A ring buffer: it grows when full and allocates nothing once warm.
class SendQueue {
public:
    void Push(const SendData& d) {
        if (m_count == m_items.size()) Grow();
        m_items[(m_head + m_count) % m_items.size()] = d;
        ++m_count;
    }
    /// Calls f on every queued entry, oldest first.
    template <class F>
    void ForEach(F f) {
        for (std::size_t i = 0; i < m_count; ++i) f(m_items[(m_head + i) % m_items.size()]);
    }
    bool Pop(SendData& out) {
        if (m_count == 0) return false;
        out = m_items[m_head];
        m_head = (m_head + 1) % m_items.size();
        --m_count;
        return true;
    }

private:
    void Grow() {
        // Copies the entries in queue order, so the oldest lands at 0 and m_head can restart
        // there. With 16 full slots and m_head 5, entry 11 moves from slot (5 + 11) % 16 = 0 to
        // slot 11, and the next Push goes to slot 16.
        std::vector<SendData> bigger(m_items.empty() ? 16 : m_items.size() * 2);
        for (std::size_t i = 0; i < m_count; ++i) bigger[i] = m_items[(m_head + i) % m_items.size()];
        m_items.swap(bigger);
        m_head = 0;
    }
    std::vector<SendData> m_items;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

std::mutex g_sendingLock;
bool g_sending = false;
// The running deliveries, newest last; a dispatcher's destructor empties its own.
std::mutex g_deliveriesLock;
GameEventDelivery* g_lastDelivery = nullptr;
std::mutex g_queueLock;
SendQueue g_queue;

// How many dispatchers (the global one included) hold a handler list of each class, empty lists
// included, by class id. Zero means a send of the class reaches no handler anywhere. A class whose
// id lies beyond the table is always taken as listed.
constexpr std::size_t kCountedTypes = 4096;
std::atomic<uint32_t> g_listCounts[kCountedTypes];

// Lets SendMessage skip the walk for a class without lists. An id of 4096 or more has no counter,
// so the answer is true and the map lookups decide.
bool MayBeListened(const GameEventType& type) {
    return type.id() >= kCountedTypes || g_listCounts[type.id()].load(std::memory_order_acquire) != 0;
}
// An increment is released to pair with the acquire load in MayBeListened. A decrement seen late
// only costs map lookups that find nothing, so it needs no ordering.
void CountList(uint32_t typeId, bool made) {
    if (typeId >= kCountedTypes) return;
    if (made)
        g_listCounts[typeId].fetch_add(1, std::memory_order_release);
    else
        g_listCounts[typeId].fetch_sub(1, std::memory_order_relaxed);
}
// Takes the lists of one dispatcher's map out of the counts.
void ReleaseLists(const std::map<uint32_t, std::shared_ptr<GameEventDispatcherInternal>>& lists) {
    for (const auto& entry : lists) CountList(entry.first, false);
}

// One handler call, under the bus-wide lock, with `sending` and GameEvent::instance set for its
// length; then the sends it queued are delivered.
void InvokeMethod(const DelegateInfo& info, const GameEventDelivery& delivery, GameEvent* message,
                  GameEvent*& current) {
    {
        // This mutex is not recursive, so a handler cannot be called from inside another; a send
        // made by a handler has to wait in the queue until this block ends.
        std::lock_guard invoke(GameEventDispatcherInternal::invokeMethodLock());
        GameEventSequence::set_sending(true);
        current = message;
        // As a destructor this also runs when the call throws, and it runs before the invoke lock
        // is released, so it cannot overwrite the values of the next caller.
        struct Restore {
            GameEvent*& current;
            ~Restore() {
                current = nullptr;
                GameEventSequence::set_sending(false);
            }
        } restore{current};
        engine::GuardedCall("a game-event handler", [&] {
            if (info.withArgs)
                info.handlerWithArgs(GameEventArgs{delivery.dispatcher(), message});
            else
                info.handler();
        });
    }
    // Has to follow the block above: with the flag still set, SendMessage would put each popped
    // entry back and the loop would not end. On a single thread, a message sent by the first
    // handler is therefore delivered before the second handler hears the current one.
    GameEventSequence::Dequeue();
}

}  // namespace

GameEventDelivery::GameEventDelivery(GameEventDispatcher* dispatcher) : m_dispatcher(dispatcher) {
    std::lock_guard guard(g_deliveriesLock);
    m_previous = g_lastDelivery;
    if (m_previous != nullptr) m_previous->m_next = this;
    g_lastDelivery = this;
}

GameEventDelivery::~GameEventDelivery() {
    std::lock_guard guard(g_deliveriesLock);
    if (m_previous != nullptr) m_previous->m_next = m_next;
    if (m_next != nullptr)
        m_next->m_previous = m_previous;
    else
        g_lastDelivery = m_previous;
}

GameEventDispatcher* GameEventDelivery::dispatcher() const {
    return m_dispatcher.load(std::memory_order_acquire);
}

// Only blanks the pointers: the entries are locals of running SendMessage calls and unlink
// themselves. The walk covers the whole chain because nested sends can leave several entries for
// one dispatcher.
void GameEventDelivery::Forget(const GameEventDispatcher* dispatcher) {
    std::lock_guard guard(g_deliveriesLock);
    for (GameEventDelivery* d = g_lastDelivery; d != nullptr; d = d->m_previous)
        if (d->m_dispatcher.load(std::memory_order_relaxed) == dispatcher)
            d->m_dispatcher.store(nullptr, std::memory_order_release);
}

const std::any& GameEventArgs::sender() const {
    static const std::any none;
    return dispatcher != nullptr ? dispatcher->sender() : none;
}

std::mutex& GameEventDispatcherInternal::invokeMethodLock() {
    static std::mutex lock;
    return lock;
}

void GameEventDispatcherInternal::Add(DelegateInfo info) {
    std::lock_guard guard(m_lock);
    // From the tail: after the last record of priority >= p, else at the head.
    auto it = m_handlers.end();
    // With priorities 5, 5, 1 a new 5 passes the 1, stops at the second 5 and goes in between
    // them.
    while (it != m_handlers.begin()) {
        auto prev = std::prev(it);
        if (prev->priority >= info.priority) break;
        it = prev;
    }
    m_handlers.insert(it, std::move(info));
}

template <class H>
bool GameEventDispatcherInternal::RemoveFirst(const H& handler, bool withArgs) {
    std::lock_guard guard(m_lock);
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        // Skipping marked records lets a handler that was added twice be removed twice during one
        // walk, marking a different record each time.
        if (it->removed || it->withArgs != withArgs) continue;
        bool same;
        if constexpr (std::is_same_v<H, GameEventHandler>)
            same = it->handler == handler;
        else
            same = it->handlerWithArgs == handler;
        if (!same) continue;
        // A walk holds the recursive m_lock throughout, so only the walking thread can see a depth
        // above zero here, when a handler it is running removes one. Keeping the node also keeps
        // the delegate alive if that handler removes itself.
        if (m_walkDepth > 0) {
            // A walk may hold this record as its next one: keep the node until the walk ends.
            it->removed = true;
            m_needsSweep = true;
        } else {
            m_handlers.erase(it);
        }
        return true;
    }
    return false;
}

bool GameEventDispatcherInternal::Remove(const GameEventHandler& handler) {
    return RemoveFirst(handler, false);
}
bool GameEventDispatcherInternal::Remove(const GameEventHandlerWithArgs& handler) {
    return RemoveFirst(handler, true);
}

void GameEventDispatcherInternal::Deliver(const GameEventDelivery& delivery, GameEvent* message) {
    std::lock_guard guard(m_lock);
    // Reaches 2 when a handler's queued send comes back to this same list. Only the outermost walk
    // sweeps, since an outer one may still hold an iterator to a marked record.
    ++m_walkDepth;
    struct EndWalk {
        GameEventDispatcherInternal& list;
        ~EndWalk() {
            if (--list.m_walkDepth == 0 && list.m_needsSweep) list.Sweep();
        }
    } endWalk{*this};
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        const auto next = std::next(it);
        if (!it->removed) InvokeMethod(*it, delivery, message, GameEvent::s_instance);
        it = next;
    }
}

void GameEventDispatcherInternal::Sweep() {
    m_handlers.remove_if([](const DelegateInfo& info) { return info.removed; });
    m_needsSweep = false;
}

std::size_t GameEventDispatcherInternal::count() const {
    std::lock_guard guard(m_lock);
    std::size_t n = 0;
    for (const auto& info : m_handlers) n += info.removed ? 0 : 1;
    return n;
}

bool GameEventSequence::sending() {
    std::lock_guard guard(g_sendingLock);
    return g_sending;
}

void GameEventSequence::set_sending(bool value) {
    std::lock_guard guard(g_sendingLock);
    g_sending = value;
}

void GameEventSequence::Enqueue(GameEventDispatcher* dispatcher, const GameEventType& type,
                                GameEvent* message) {
    std::lock_guard guard(g_queueLock);
    g_queue.Push({dispatcher, &type, message});
}

bool GameEventSequence::EnqueueIfSending(GameEventDispatcher* dispatcher, const GameEventType& type,
                                         GameEvent* message) {
    // Lock order: sending, then queue (nothing takes them the other way round).
    std::lock_guard sendingGuard(g_sendingLock);
    if (!g_sending) return false;
    std::lock_guard queueGuard(g_queueLock);
    g_queue.Push({dispatcher, &type, message});
    return true;
}

void GameEventSequence::Forget(const GameEventDispatcher* dispatcher) {
    std::vector<GameEvent*> orphans;
    {
        std::lock_guard guard(g_queueLock);
        g_queue.ForEach([&](SendData& entry) {
            if (entry.dispatcher != dispatcher) return;
            entry.dispatcher = nullptr;
            if (entry.message != nullptr) orphans.push_back(entry.message);
        });
        // A dropped message that nothing else holds goes back to its pool instead of leaking.
        g_queue.ForEach([&](const SendData& entry) {
            if (entry.dispatcher == nullptr) return;
            orphans.erase(std::remove(orphans.begin(), orphans.end(), entry.message), orphans.end());
        });
    }
    // A message queued twice on this dispatcher was collected twice; sorting brings the copies
    // together so that unique leaves one, and it is recycled once.
    std::sort(orphans.begin(), orphans.end());
    orphans.erase(std::unique(orphans.begin(), orphans.end()), orphans.end());
    for (GameEvent* message : orphans)
        if (message->usage == 0) message->Recycle();
}

void GameEventSequence::Dequeue() {
    for (;;) {
        SendData entry{};
        {
            // The lock covers the pop alone, because SendMessage and the handlers it runs may take
            // it again to queue a send.
            std::lock_guard guard(g_queueLock);
            if (!g_queue.Pop(entry)) return;
        }
        if (entry.dispatcher != nullptr) entry.dispatcher->SendMessage(*entry.type, entry.message);
    }
}

GameEventDispatcher::GameEventDispatcher() = default;

GameEventDispatcher::GameEventDispatcher(std::any sender, std::string senderText)
    : m_sender(std::move(sender)), m_senderText(std::move(senderText)) {}

GameEventDispatcher::~GameEventDispatcher() {
    GameEventSequence::Forget(this);
    GameEventDelivery::Forget(this);
    std::lock_guard guard(m_mapLock);
    // Without this the counts would stay up after the lists are gone, and sends of these classes
    // would lose the early exit in SendMessage.
    ReleaseLists(m_gameEvents);
}

GameEventDispatcher& GameEventDispatcher::globalDispatcher() {
    static GameEventDispatcher global(std::string("GlobalGameEvent"));
    return global;
}

void GameEventDispatcher::AddEventHandler(const GameEventType& type, GameEventHandler handler,
                                          int32_t priority, std::optional<std::thread::id> handleThread) {
    if (!type.isGameEvent())
        throw engine::ArgumentException("Add Event Handle To Non Game Event Type: " + type.name());
    Add(type, MakeInfo(std::move(handler), priority, handleThread));
}

void GameEventDispatcher::AddEventHandler(const GameEventType& type, GameEventHandlerWithArgs handler,
                                          int32_t priority, std::optional<std::thread::id> handleThread) {
    Add(type, MakeInfo(std::move(handler), priority, handleThread));
}

void GameEventDispatcher::Add(const GameEventType& type, DelegateInfo info) {
    GetOrCreateGameEvent(type)->Add(std::move(info));
}

void GameEventDispatcher::RemoveEventHandler(const GameEventType& type, const GameEventHandler& handler) {
    // Uses GetGameEvent, so that removing from a class without a list does not make and count an
    // empty one.
    if (auto list = GetGameEvent(type)) list->Remove(handler);
}

void GameEventDispatcher::RemoveEventHandler(const GameEventType& type,
                                             const GameEventHandlerWithArgs& handler) {
    if (auto list = GetGameEvent(type)) list->Remove(handler);
}

void GameEventDispatcher::SendMessage(const GameEventType& type, GameEvent* message) {
    if (GameEventSequence::EnqueueIfSending(this, type, message)) return;
    if (!MayBeListened(type)) {
        // No dispatcher has a list for the class: nobody hears it, and the message completes now.
        if (message != nullptr && message->usage == 0) message->Recycle();
        return;
    }
    // A handler may destroy this dispatcher: from then on the send goes on through `delivery` and
    // the global dispatcher only, never through `this`.
    const GameEventDelivery delivery(this);
    const bool global = isGlobalDispatcher();
    // Holds the message for this send. If a handler sends it again, the nested send takes usage
    // from 1 to 2 and back to 1, so it does not recycle the message under this walk.
    if (message != nullptr) ++message->usage;
    // The local shared_ptr keeps the list alive through the walk even if a handler calls
    // ClearHandlers or destroys the dispatcher.
    if (auto list = GetGameEvent(type)) list->Deliver(delivery, message);
    if (!global) {
        if (auto globalList = globalDispatcher().GetGameEvent(type)) globalList->Deliver(delivery, message);
    }
    // The test sees the value before the decrement: 1 means no other holder, so the message is
    // recycled. After a Retain by a handler it is 2, drops to 1, and the later Release recycles
    // it.
    if (message != nullptr && message->usage-- == 1) message->Recycle();
}

bool GameEventDispatcher::IsListened(const GameEventType& type) {
    if (GetGameEvent(type) != nullptr) return true;
    return !isGlobalDispatcher() && globalDispatcher().GetGameEvent(type) != nullptr;
}

void GameEventDispatcher::ClearHandlers() {
    // Declared before the guard, so it is destroyed after the lock is released. The handlers then
    // die outside m_mapLock, which is not recursive and which the destructor of something they
    // captured might need.
    std::map<uint32_t, std::shared_ptr<GameEventDispatcherInternal>> dropped;
    std::lock_guard guard(m_mapLock);
    dropped.swap(m_gameEvents);
    ReleaseLists(dropped);
}

std::shared_ptr<GameEventDispatcherInternal> GameEventDispatcher::GetGameEvent(const GameEventType& type) {
    std::lock_guard guard(m_mapLock);
    auto it = m_gameEvents.find(type.id());
    return it != m_gameEvents.end() ? it->second : nullptr;
}

std::shared_ptr<GameEventDispatcherInternal> GameEventDispatcher::GetOrCreateGameEvent(
    const GameEventType& type) {
    std::lock_guard guard(m_mapLock);
    auto& slot = m_gameEvents[type.id()];
    if (slot == nullptr) {
        slot = std::make_shared<GameEventDispatcherInternal>();
        // Counted once per list, under the map lock, however many handlers join it later.
        CountList(type.id(), true);
    }
    return slot;
}

std::string GameEventDispatcher::ToString() const {
    if (!m_sender.has_value()) return "Dataless Dispatcher";
    if (const auto* text = std::any_cast<std::string>(&m_sender)) return *text;
    if (!m_senderText.empty()) return m_senderText;
    return engine::ReadableTypeName(m_sender.type());
}
