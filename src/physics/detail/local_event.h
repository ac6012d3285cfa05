// The events of bodies and colliders: the semantics of Event (adding appends, removing takes out
// the last matching handler, raising walks the list as it was when the raise began) for objects
// that live on the main thread only. Contact routing raises several of them per contact and step,
// so an empty event costs one pointer test and a raise takes no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/delegate.h"

namespace physics_detail {

template <class... Args>
class LocalEvent {
public:
    using Handler = Delegate<void(Args...)>;

    LocalEvent() = default;
    LocalEvent(const LocalEvent&) = delete;
    LocalEvent& operator=(const LocalEvent&) = delete;

    void Add(Handler handler) {
        auto next = m_handlers ? std::make_shared<List>(*m_handlers) : std::make_shared<List>();
        next->push_back(std::move(handler));
        m_handlers = std::move(next);
    }
    /// Removes the last handler equal to `handler`; false when there was none.
    bool Remove(const Handler& handler) {
        if (!m_handlers) return false;
        for (auto it = m_handlers->rbegin(); it != m_handlers->rend(); ++it) {
            if (*it == handler) {
                auto next = std::make_shared<List>(*m_handlers);
                next->erase(next->begin() + (std::distance(it, m_handlers->rend()) - 1));
                m_handlers = next->empty() ? nullptr : std::move(next);
                return true;
            }
        }
        return false;
    }
    void Clear() { m_handlers.reset(); }
    bool empty() const { return !m_handlers; }
    /// Calls every handler of the list as it is now; exceptions propagate to the raiser.
    void Raise(Args... args) const {
        if (!m_handlers) return;
        const std::shared_ptr<const List> snapshot = m_handlers;
        for (const Handler& h : *snapshot) h(args...);
    }

private:
    using List = std::vector<Handler>;
    std::shared_ptr<const List> m_handlers;
};

/// A LocalEvent that also keeps count, over all events of its Tag, of how many have handlers, so
/// that code which would otherwise look the events up on many objects can skip that while the
/// count is 0.
template <class Tag, class... Args>
class CountedLocalEvent : private LocalEvent<Args...> {
    using Base = LocalEvent<Args...>;

public:
    using typename Base::Handler;

    CountedLocalEvent() = default;
    ~CountedLocalEvent() {
        if (!Base::empty()) --s_withHandlers;
    }

    void Add(Handler handler) {
        const bool wasEmpty = Base::empty();
        Base::Add(std::move(handler));
        if (wasEmpty) ++s_withHandlers;
    }
    bool Remove(const Handler& handler) {
        if (!Base::Remove(handler)) return false;
        if (Base::empty()) --s_withHandlers;
        return true;
    }
    void Clear() {
        if (!Base::empty()) --s_withHandlers;
        Base::Clear();
    }
    using Base::empty;
    using Base::Raise;

    /// How many events of this Tag have handlers now.
    static int32_t withHandlers() { return s_withHandlers; }

private:
    static inline int32_t s_withHandlers = 0;
};

}  // namespace physics_detail
