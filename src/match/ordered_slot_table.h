// A table with the enumeration order of the game's dictionaries: entries are walked by slot, a new
// entry takes the slot freed most recently (last freed, first reused), otherwise the next new slot.
// Every client performs the same insertions and removals, so every client walks in the same order.
#pragma once

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace slot_table_detail {

enum class IndexKind { Map, Dense, SmallDense };

template <class Key>
constexpr IndexKind KindOf() {
    if constexpr (!std::is_integral_v<Key>)
        return IndexKind::Map;
    else if constexpr (sizeof(Key) <= 2)
        return IndexKind::Dense;
    else
        return IndexKind::SmallDense;
}

/// Key -> slot lookups: a dense array for keys of at most 16 bits (unit ids); for wider integers
/// (player ids) a dense array for the small non-negative keys and an ordered map for the others;
/// else an ordered map. Only looked up, never walked.
template <class Key, IndexKind Kind = KindOf<Key>()>
class SlotIndex {
public:
    int32_t Find(const Key& key) const {
        auto it = m_map.find(key);
        return it == m_map.end() ? -1 : it->second;
    }
    void Set(const Key& key, int32_t slot) { m_map[key] = slot; }
    void Erase(const Key& key) { m_map.erase(key); }
    void Clear() { m_map.clear(); }

private:
    std::map<Key, int32_t> m_map;
};

template <class Key>
class SlotIndex<Key, IndexKind::Dense> {
public:
    int32_t Find(const Key& key) const {
        const std::size_t i = Index(key);
        return i < m_slots.size() ? m_slots[i] : -1;
    }
    void Set(const Key& key, int32_t slot) {
        if (m_slots.empty()) m_slots.assign(std::size_t{1} << (8 * sizeof(Key)), -1);
        m_slots[Index(key)] = slot;
    }
    void Erase(const Key& key) {
        if (!m_slots.empty()) m_slots[Index(key)] = -1;
    }
    void Clear() { m_slots.clear(); }

private:
    static std::size_t Index(const Key& key) { return static_cast<std::make_unsigned_t<Key>>(key); }
    std::vector<int32_t> m_slots;
};

template <class Key>
class SlotIndex<Key, IndexKind::SmallDense> {
public:
    /// Keys in [0, kSmall) take the array, which grows to the largest such key added.
    static constexpr Key kSmall = 256;

    int32_t Find(const Key& key) const {
        if (IsSmall(key)) {
            const std::size_t i = static_cast<std::size_t>(key);
            return i < m_small.size() ? m_small[i] : -1;
        }
        return m_large.Find(key);
    }
    void Set(const Key& key, int32_t slot) {
        if (!IsSmall(key)) return m_large.Set(key, slot);
        const std::size_t i = static_cast<std::size_t>(key);
        if (i >= m_small.size()) m_small.resize(i + 1, -1);
        m_small[i] = slot;
    }
    void Erase(const Key& key) {
        if (!IsSmall(key)) return m_large.Erase(key);
        const std::size_t i = static_cast<std::size_t>(key);
        if (i < m_small.size()) m_small[i] = -1;
    }
    void Clear() {
        m_small.clear();
        m_large.Clear();
    }

private:
    static bool IsSmall(const Key& key) {
        if constexpr (std::is_signed_v<Key>) {
            if (key < Key{0}) return false;
        }
        return key < kSmall;
    }
    std::vector<int32_t> m_small;
    SlotIndex<Key, IndexKind::Map> m_large;
};

}  // namespace slot_table_detail

template <class Key, class Value>
class OrderedSlotTable {
public:
    /// Adds key -> value; false (and no change) when the key is present.
    bool Add(const Key& key, Value value) {
        if (m_slotOf.Find(key) >= 0) return false;
        int32_t slot;
        if (m_freeHead >= 0) {
            slot = m_freeHead;
            m_freeHead = m_slots[slot].nextFree;
        } else {
            slot = static_cast<int32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        m_slots[slot] = Slot{key, std::move(value), true, -1};
        m_slotOf.Set(key, slot);
        ++m_count;
        return true;
    }

    /// Removes the key; false when absent. Its slot is the next one reused.
    bool Remove(const Key& key) {
        const int32_t slot = m_slotOf.Find(key);
        if (slot < 0) return false;
        m_slotOf.Erase(key);
        m_slots[slot] = Slot{Key{}, Value{}, false, m_freeHead};
        m_freeHead = slot;
        --m_count;
        return true;
    }

    bool ContainsKey(const Key& key) const { return m_slotOf.Find(key) >= 0; }

    /// The value under key, or nullptr.
    const Value* Find(const Key& key) const {
        const int32_t slot = m_slotOf.Find(key);
        return slot < 0 ? nullptr : &m_slots[static_cast<std::size_t>(slot)].value;
    }
    Value* Find(const Key& key) {
        const int32_t slot = m_slotOf.Find(key);
        return slot < 0 ? nullptr : &m_slots[static_cast<std::size_t>(slot)].value;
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
        m_slotOf.Clear();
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
    slot_table_detail::SlotIndex<Key> m_slotOf;
    int32_t m_freeHead = -1;
    int32_t m_count = 0;
};
