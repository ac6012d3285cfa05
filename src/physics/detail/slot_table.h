// Id table with the iteration order of the game's dictionaries: entries are walked in slot order,
// a new entry takes the slot freed last (last removed, first reused), otherwise the next new slot.
// Lookups by id are O(1); ids are small growing integers that are never reused.
#pragma once

#include <cstdint>
#include <vector>

namespace physics_detail {

template <class T>
class SlotTable {
public:
    /// Stores value under id; returns the slot it took.
    int32_t Add(int32_t id, T* value) {
        int32_t slot;
        if (m_freeHead >= 0) {
            slot = m_freeHead;
            m_freeHead = m_slots[slot].nextFree;
        } else {
            slot = static_cast<int32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        m_slots[slot] = Slot{id, value, -1};
        if (id >= static_cast<int32_t>(m_idToSlot.size())) m_idToSlot.resize(static_cast<size_t>(id) + 1, -1);
        m_idToSlot[id] = slot;
        ++m_count;
        return slot;
    }

    bool Remove(int32_t id) {
        const int32_t slot = SlotOf(id);
        if (slot < 0) return false;
        m_idToSlot[id] = -1;
        m_slots[slot] = Slot{-1, nullptr, m_freeHead};
        m_freeHead = slot;
        --m_count;
        return true;
    }

    /// The entry under id, or nullptr.
    T* Find(int32_t id) const {
        const int32_t slot = SlotOf(id);
        return slot < 0 ? nullptr : m_slots[slot].value;
    }

    int32_t Count() const { return m_count; }

    /// The slot of the entry under id, or -1.
    int32_t SlotOf(int32_t id) const {
        if (id < 0 || id >= static_cast<int32_t>(m_idToSlot.size())) return -1;
        return m_idToSlot[id];
    }

    /// Calls f(value) for every entry in slot order. The table should not change meanwhile; if it
    /// does, the walk stays in bounds (an entry added behind the current slot is not visited).
    template <class F>
    void ForEach(F&& f) const {
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].id >= 0) f(m_slots[i].value);
        }
    }

    void Clear() {
        m_slots.clear();
        m_idToSlot.clear();
        m_freeHead = -1;
        m_count = 0;
    }

private:
    struct Slot {
        int32_t id = -1;
        T* value = nullptr;
        int32_t nextFree = -1;
    };
    std::vector<Slot> m_slots;
    std::vector<int32_t> m_idToSlot;
    int32_t m_freeHead = -1;
    int32_t m_count = 0;
};

}  // namespace physics_detail
