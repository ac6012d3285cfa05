// A multicast event: adding appends, removing takes out the last matching handler, raising walks
// the handler list as it was when the raise began. The list is replaced as a whole (copy, change,
// compare-and-swap), so handlers may be added and removed from any thread while others raise.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/delegate.h"

template <class... Args>
class Event {
public:
    using Handler = Delegate<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Add(Handler handler) {
        Update([&](List& list) {
            list.push_back(handler);
            return true;
        });
    }
    /// Removes the last handler equal to `handler`; false when there was none.
    bool Remove(const Handler& handler) {
        return Update([&](List& list) {
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                if (*it == handler) {
                    list.erase(std::next(it).base());
                    return true;
                }
            }
            return false;
        });
    }
    void Clear() { m_handlers.store(nullptr); }
    bool empty() const {
        auto list = m_handlers.load();
        return list == nullptr || list->empty();
    }
    /// Calls every handler of the snapshot in order; exceptions propagate to the raiser.
    void Raise(Args... args) const {
        std::shared_ptr<const List> list = m_handlers.load();
        if (list == nullptr) return;
        for (const Handler& h : *list) h(args...);
    }

private:
    using List = std::vector<Handler>;

    template <class Change>
    bool Update(Change change) {
        std::shared_ptr<const List> current = m_handlers.load();
        for (;;) {
            auto next = current != nullptr ? std::make_shared<List>(*current) : std::make_shared<List>();
            if (!change(*next)) return false;
            std::shared_ptr<const List> replacement = next->empty() ? nullptr : std::move(next);
            if (m_handlers.compare_exchange_weak(current, replacement)) return true;
        }
    }

    std::atomic<std::shared_ptr<const List>> m_handlers;
};
