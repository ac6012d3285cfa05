// A multicast UI event: adding appends, removing takes out that listener, raising walks the list
// as it was when the raise began (a listener added or removed by a listener takes effect on the
// next raise). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Returns an id for RemoveListener.
    std::uint64_t AddListener(Listener listener) {
        auto next = Copy();
        next->push_back({++lastId_, std::move(listener)});
        listeners_ = std::move(next);
        return lastId_;
    }
    void RemoveListener(std::uint64_t id) {
        auto next = Copy();
        std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
        listeners_ = std::move(next);
    }
    void RemoveAllListeners() { listeners_.reset(); }
    bool empty() const { return listeners_ == nullptr || listeners_->empty(); }
    /// Exceptions of a listener propagate to the raiser.
    void Invoke(Args... args) const {
        const std::shared_ptr<const List> snapshot = listeners_;
        if (snapshot == nullptr) return;
        for (const Entry& e : *snapshot) e.call(args...);
    }

private:
    struct Entry {
        std::uint64_t id;
        Listener call;
    };
    using List = std::vector<Entry>;
    std::shared_ptr<List> Copy() const {
        return listeners_ != nullptr ? std::make_shared<List>(*listeners_) : std::make_shared<List>();
    }
    std::shared_ptr<const List> listeners_;
    std::uint64_t lastId_ = 0;
};

}  // namespace ui
