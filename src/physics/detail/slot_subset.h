// Some entries of a SlotTable, kept in the table's slot order: a pass over the subset visits its
// entries exactly as a pass over the whole table that skips the others would, without walking the
// rest. The walk follows changes made while it runs the way SlotTable's walk does: the next entry
// is always the first one whose slot lies after the slot just visited, so an entry removed ahead
// is not visited, one added ahead is, and one added behind is not.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace physics_detail {

template <class T>
class SlotSubset {
public:
    /// Adds value under slot (replacing an entry already there).
    void Insert(int32_t slot, T* value) {
        const auto it = LowerBound(slot);
        if (it != m_entries.end() && it->slot == slot) {
            it->value = value;
        } else {
            m_entries.insert(it, Entry{slot, value});
        }
        ++m_version;
    }

    /// Removes the entry under slot; false when there was none.
    bool Erase(int32_t slot) {
        const auto it = LowerBound(slot);
        if (it == m_entries.end() || it->slot != slot) return false;
        m_entries.erase(it);
        ++m_version;
        return true;
    }

    bool Contains(int32_t slot) const {
        const auto it = LowerBound(slot);
        return it != m_entries.end() && it->slot == slot;
    }

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }

    void Clear() {
        m_entries.clear();
        ++m_version;
    }

    /// Calls f(value) for every entry in slot order; f may insert and erase entries. An f that
    /// returns bool ends the walk by returning false, and the subset is not touched after that
    /// (so f may destroy the subset's owner).
    template <class F>
    void ForEach(F&& f) const {
        size_t next = 0;
        uint32_t seen = m_version;
        while (next < m_entries.size()) {
            const Entry visited = m_entries[next];
            if constexpr (std::is_same_v<decltype(f(visited.value)), bool>) {
                if (!f(visited.value)) return;
            } else {
                f(visited.value);
            }
            if (m_version == seen) {
                ++next;
            } else {
                seen = m_version;
                next = static_cast<size_t>(UpperBound(visited.slot) - m_entries.begin());
            }
        }
    }

private:
    struct Entry {
        int32_t slot;
        T* value;
    };
    using Iterator = typename std::vector<Entry>::iterator;
    using ConstIterator = typename std::vector<Entry>::const_iterator;

    Iterator LowerBound(int32_t slot) {
        return std::lower_bound(m_entries.begin(), m_entries.end(), slot,
                                [](const Entry& e, int32_t s) { return e.slot < s; });
    }
    ConstIterator LowerBound(int32_t slot) const {
        return std::lower_bound(m_entries.begin(), m_entries.end(), slot,
                                [](const Entry& e, int32_t s) { return e.slot < s; });
    }
    ConstIterator UpperBound(int32_t slot) const {
        return std::upper_bound(m_entries.begin(), m_entries.end(), slot,
                                [](int32_t s, const Entry& e) { return s < e.slot; });
    }

    std::vector<Entry> m_entries;
    uint32_t m_version = 0;
};

}  // namespace physics_detail
