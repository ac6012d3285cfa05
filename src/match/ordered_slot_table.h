// A table with the enumeration order of the game's dictionaries: entries are walked by slot, a new
// entry takes the slot freed most recently (last freed, first reused), otherwise the next new slot.
// Every client performs the same insertions and removals, so every client walks in the same order.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

template <class Key, class Value>
class OrderedSlotTable {
public:
    /// Adds key -> value; false (and no change) when the key is present.
    bool Add(const Key& key, Value value) {
        if (m_slotOf.count(key) != 0) return false;
        int32_t slot;
        if (m_freeHead >= 0) {
            slot = m_freeHead;
            m_freeHead = m_slots[slot].nextFree;
        } else {
            slot = static_cast<int32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        m_slots[slot] = Slot{key, std::move(value), true, -1};
        m_slotOf.emplace(key, slot);
        ++m_count;
        return true;
    }

    /// Removes the key; false when absent. Its slot is the next one reused.
    bool Remove(const Key& key) {
        auto it = m_slotOf.find(key);
        if (it == m_slotOf.end()) return false;
        const int32_t slot = it->second;
        m_slotOf.erase(it);
        m_slots[slot] = Slot{Key{}, Value{}, false, m_freeHead};
        m_freeHead = slot;
        --m_count;
        return true;
    }

    bool ContainsKey(const Key& key) const { return m_slotOf.count(key) != 0; }

    /// The value under key, or nullptr.
    const Value* Find(const Key& key) const {
        auto it = m_slotOf.find(key);
        return it == m_slotOf.end() ? nullptr : &m_slots[it->second].value;
    }
    Value* Find(const Key& key) {
        auto it = m_slotOf.find(key);
        return it == m_slotOf.end() ? nullptr : &m_slots[it->second].value;
    }

    int32_t Count() const { return m_count; }

    /// Calls f(key, value) for every entry in slot order, with copies, so f may change the table: an
    /// entry added meanwhile in a slot not yet reached is visited, and the walk never leaves the table.
    template <class F>
    void ForEach(F&& f) const {
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (!m_slots[i].used) continue;
            const Key key = m_slots[i].key;
            const Value value = m_slots[i].value;
            f(key, value);
        }
    }

    /// The entries in slot order.
    std::vector<std::pair<Key, Value>> Entries() const {
        std::vector<std::pair<Key, Value>> out;
        out.reserve(static_cast<std::size_t>(m_count));
        ForEach([&out](const Key& k, const Value& v) { out.emplace_back(k, v); });
        return out;
    }

    void Clear() {
        m_slots.clear();
        m_slotOf.clear();
        m_freeHead = -1;
        m_count = 0;
    }

private:
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
        int32_t nextFree = -1;
    };

    std::vector<Slot> m_slots;
    std::map<Key, int32_t> m_slotOf;  // looked up only, never walked
    int32_t m_freeHead = -1;
    int32_t m_count = 0;
};
