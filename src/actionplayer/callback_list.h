// A subscriber list for the machine's and state's callbacks: handlers run in subscription order;
// adding and removing publish a new list, so a raise walks the list it started with even when a
// handler changes the list. Changes may come from any thread (they take a lock); raising and the
// emptiness test run on the machine's thread and read a flag kept beside the list, so the
// per-step test for "anyone listening?" is one plain load, and a raise without handlers ends there.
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
        std::lock_guard<std::mutex> lock(ChangeLock());
        const Id id = ++m_lastId;
        const auto old = m_list.load();
        auto next = std::make_shared<Entries>(old ? *old : Entries{});
        next->push_back({id, std::move(handler)});
        Publish(std::move(next));
        return id;
    }

    /// Removes the handler added under id; false when it is not subscribed.
    bool Remove(Id id) {
        std::lock_guard<std::mutex> lock(ChangeLock());
        const auto old = m_list.load();
        if (!old) return false;
        auto it = std::find_if(old->begin(), old->end(), [id](const Entry& e) { return e.id == id; });
        if (it == old->end()) return false;
        auto next = std::make_shared<Entries>(*old);
        next->erase(next->begin() + (it - old->begin()));
        Publish(next->empty() ? nullptr : std::move(next));
        return true;
    }

    bool empty() const { return !m_hasHandlers.load(std::memory_order_acquire); }

    void Clear() {
        std::lock_guard<std::mutex> lock(ChangeLock());
        Publish(nullptr);
    }

    /// Calls every handler subscribed when the raise began; later changes apply to the next raise.
    void Raise(Args... args) const {
        if (empty()) return;
        const auto list = m_list.load();
        if (!list) return;
        for (const auto& e : *list) e.handler(args...);
    }

private:
    struct Entry {
        Id id;
        Handler handler;
    };
    using Entries = std::vector<Entry>;

    // Changes are rare: one lock for every list keeps each list small (machines hold several).
    static std::mutex& ChangeLock() {
        static std::mutex lock;
        return lock;
    }

    // Called with the change lock held, so the flag always matches the list last published.
    void Publish(std::shared_ptr<const Entries> list) {
        const bool has = list != nullptr;
        m_list.store(std::move(list));
        m_hasHandlers.store(has, std::memory_order_release);
    }

    std::atomic<std::shared_ptr<const Entries>> m_list;
    std::atomic<bool> m_hasHandlers{false};
    Id m_lastId = 0;
};

}  // namespace ActionPlayer
