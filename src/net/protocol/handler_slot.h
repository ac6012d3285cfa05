// HandlerSlot: the multicast slot through which one kind of incoming message reaches its handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace client::Net {

/// The connection handle a packet arrived on (the socket library's pointer-sized handle).
using PacketSender = std::uintptr_t;

/// A list of handlers of message M, called in list order. Each packet creates a new message object;
/// the handlers share it and may keep it. Handlers may be added or removed from any thread, also from
/// inside a handler: a delivery walks a copy of the list taken when it starts.
template <typename M>
class HandlerSlot {
public:
    using Handler = std::function<void(const std::shared_ptr<M>& message, int iSize, PacketSender pkSender)>;

    /// Replaces every entry by `handler` (an empty handler clears the slot).
    void Set(Handler handler) {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        if (handler) m_entries.push_back({nullptr, std::move(handler)});
    }
    /// Appends `handler` under `owner`, the key that Remove takes.
    void Add(const void* owner, Handler handler) {
        if (!handler) return;
        std::lock_guard lock(m_mutex);
        m_entries.push_back({owner, std::move(handler)});
    }
    /// Takes out the last entry added under `owner`; nothing when there is none.
    void Remove(const void* owner) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            if (it->owner == owner) {
                m_entries.erase(std::next(it).base());
                return;
            }
        }
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }
    bool empty() const {
        std::lock_guard lock(m_mutex);
        return m_entries.empty();
    }
    std::size_t size() const {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

    /// Calls every handler in list order. A handler that throws stops the ones after it; the error
    /// goes to the caller.
    void Invoke(const std::shared_ptr<M>& message, int iSize, PacketSender pkSender) const {
        std::vector<Entry> snapshot;
        {
            std::lock_guard lock(m_mutex);
            snapshot = m_entries;
        }
        for (const Entry& e : snapshot) e.handler(message, iSize, pkSender);
    }

private:
    struct Entry {
        const void* owner;
        Handler handler;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace client::Net
