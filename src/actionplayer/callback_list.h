// A subscriber list for the machine's and state's callbacks: handlers run in subscription order;
// adding and removing swap in a new list atomically, so a raise walks the list it started with.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
        const Id id = m_nextId.fetch_add(1) + 1;
        auto old = m_list.load();
        for (;;) {
            auto next = std::make_shared<Entries>(old ? *old : Entries{});
            next->push_back({id, handler});
            if (m_list.compare_exchange_weak(old, std::shared_ptr<const Entries>(std::move(next)))) return id;
        }
    }

    /// Removes the handler added under id; false when it is not subscribed.
    bool Remove(Id id) {
        auto old = m_list.load();
        for (;;) {
            if (!old) return false;
            auto next = std::make_shared<Entries>(*old);
            auto it = std::find_if(next->begin(), next->end(), [id](const Entry& e) { return e.id == id; });
            if (it == next->end()) return false;
            next->erase(it);
            std::shared_ptr<const Entries> replacement;
            if (!next->empty()) replacement = std::move(next);
            if (m_list.compare_exchange_weak(old, replacement)) return true;
        }
    }

    bool empty() const {
        auto list = m_list.load();
        return !list || list->empty();
    }

    void Clear() { m_list.store(nullptr); }

    /// Calls every handler subscribed when the raise began; later changes apply to the next raise.
    void Raise(Args... args) const {
        auto list = m_list.load();
        if (!list) return;
        for (const auto& e : *list) e.handler(args...);
    }

private:
    struct Entry {
        Id id;
        Handler handler;
    };
    using Entries = std::vector<Entry>;

    std::atomic<std::shared_ptr<const Entries>> m_list;
    std::atomic<Id> m_nextId{0};
};

}  // namespace ActionPlayer
