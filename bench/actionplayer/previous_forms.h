// The forms the per-step and per-transition paths had before they were made cheap, kept only so
// that the hot-path benchmark can measure both in one run.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace apbench {

/// The emptiness test of a handler list published through an atomic shared pointer.
class AtomicPublishedList {
public:
    void Add(int handler) {
        auto next = std::make_shared<std::vector<int>>();
        if (auto old = m_list.load()) *next = *old;
        next->push_back(handler);
        m_list.store(std::move(next));
    }
    bool empty() const {
        auto list = m_list.load();
        return !list || list->empty();
    }

private:
    std::atomic<std::shared_ptr<const std::vector<int>>> m_list;
};

}  // namespace apbench
