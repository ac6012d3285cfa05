// A subscriber list for the machine's and state's callbacks: handlers run in subscription order;
// adding and removing swap in a new list, so a raise walks the list it started with even when a
// handler changes the list. Changes may come from any thread (they take a lock); raising and the
// emptiness test run on the machine's thread and read a flag kept beside the list, so the
// per-step test for "anyone listening?" costs one load.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ActionPlayer {

template <class... Args>
class CallbackList {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    /// Appends a handler; the id removes it again.
    Id Add(Handler handler) {
        std::lock_guard<std::mutex> lock(m_change);
        const Id id = ++m_lastId;
        auto next = std::make_shared<Entries>(m_list ? *m_list : Entries{});
        next->push_back({id, std::move(handler)});
        Publish(std::move(next));
        return id;
    }

    /// Removes the handler added under id; false when it is not subscribed.
    bool Remove(Id id) {
        std::lock_guard<std::mutex> lock(m_change);
        if (!m_list) return false;
        auto it = std::find_if(m_list->begin(), m_list->end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_list->end()) return false;
        auto next = std::make_shared<Entries>(*m_list);
        next->erase(next->begin() + (it - m_list->begin()));
        Publish(next->empty() ? nullptr : std::move(next));
        return true;
    }

    bool empty() const { return !m_hasHandlers.load(std::memory_order_acquire); }

    void Clear() {
        std::lock_guard<std::mutex> lock(m_change);
        Publish(nullptr);
    }

    /// Calls every handler subscribed when the raise began; later changes apply to the next raise.
    void Raise(Args... args) const {
        if (empty()) return;
        std::shared_ptr<const Entries> list;
        {
            std::lock_guard<std::mutex> lock(m_change);
            list = m_list;
        }
        if (!list) return;
        for (const auto& e : *list) e.handler(args...);
    }

private:
    struct Entry {
        Id id;
        Handler handler;
    };
    using Entries = std::vector<Entry>;

    // Called with m_change held.
    void Publish(std::shared_ptr<const Entries> list) {
        m_list = std::move(list);
        m_hasHandlers.store(m_list != nullptr, std::memory_order_release);
    }

    mutable std::mutex m_change;
    std::shared_ptr<const Entries> m_list;
    std::atomic<bool> m_hasHandlers{false};
    Id m_lastId = 0;
};

}  // namespace ActionPlayer
