// HandlerSlot: the multicast slot through which one kind of incoming message reaches its handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "net/protocol/message_pool.h"

namespace client::Net {

/// The connection handle a packet arrived on (the socket library's pointer-sized handle).
using PacketSender = std::uintptr_t;

/// A list of handlers of message M, called in list order. Handlers may be added or removed from any
/// thread, also from inside a handler: a delivery walks the list as it was when the delivery started.
///
/// Message lifetime: each packet's message is an object of its own, shared by the slot's handlers,
/// who may keep it (a copy of the shared pointer, or a weak pointer) for as long as they like; it is
/// never changed after its delivery. The objects come from the slot's pool: once the last copy of a
/// message is gone its object (with the storage of its lists) serves a later packet, so a steady
/// stream of packets allocates nothing.
template <typename M>
class HandlerSlot {
public:
    HandlerSlot() = default;
    HandlerSlot(const HandlerSlot&) = delete;
    HandlerSlot& operator=(const HandlerSlot&) = delete;

    /// A message in the state of a freshly constructed M, for the next delivery.
    std::shared_ptr<M> NewMessage() const { return m_pool->Acquire(); }
    /// Message objects waiting for reuse.
    std::size_t idleMessages() const { return m_pool->idle(); }

    using Handler = std::function<void(const std::shared_ptr<M>& message, int iSize, PacketSender pkSender)>;

    /// Replaces every entry by `handler` (an empty handler clears the slot).
    void Set(Handler handler) {
        auto entries = std::make_shared<Entries>();
        if (handler) entries->push_back({nullptr, std::move(handler)});
        std::lock_guard lock(m_mutex);
        m_entries = std::move(entries);
    }
    /// Appends `handler` under `owner`, the key that Remove takes.
    void Add(const void* owner, Handler handler) {
        if (!handler) return;
        std::lock_guard lock(m_mutex);
        auto entries = std::make_shared<Entries>(*m_entries);
        entries->push_back({owner, std::move(handler)});
        m_entries = std::move(entries);
    }
    /// Takes out the last entry added under `owner`; nothing when there is none.
    void Remove(const void* owner) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries->rbegin(); it != m_entries->rend(); ++it) {
            if (it->owner == owner) {
                auto entries = std::make_shared<Entries>(*m_entries);
                entries->erase(entries->begin() + (std::distance(it, m_entries->rend()) - 1));
                m_entries = std::move(entries);
                return;
            }
        }
    }
    void Clear() {
        auto entries = std::make_shared<Entries>();
        std::lock_guard lock(m_mutex);
        m_entries = std::move(entries);
    }
    bool empty() const {
        std::lock_guard lock(m_mutex);
        return m_entries->empty();
    }
    std::size_t size() const {
        std::lock_guard lock(m_mutex);
        return m_entries->size();
    }

    /// Calls every handler in list order. A handler that throws stops the ones after it; the error
    /// goes to the caller.
    void Invoke(const std::shared_ptr<M>& message, int iSize, PacketSender pkSender) const {
        // The list is never changed in place (changes publish a new one), so holding the current one
        // is the snapshot: a delivery costs no copy and no allocation.
        std::shared_ptr<const Entries> snapshot;
        {
            std::lock_guard lock(m_mutex);
            snapshot = m_entries;
        }
        for (const Entry& e : *snapshot) e.handler(message, iSize, pkSender);
    }

private:
    struct Entry {
        const void* owner;
        Handler handler;
    };
    using Entries = std::vector<Entry>;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Entries> m_entries = std::make_shared<Entries>();
    typename MessagePool<M>::Handle m_pool;
};

}  // namespace client::Net
