// A map of fixed capacity from growing integer ids to elements. Each id owns the slot id mod size;
// freed slots are reused oldest first, but an id is never handed out twice until the map is cleared.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/fixed_enumerator.h"
#include "core/fixed_queue.h"
#include "engine/exception.h"
#include "engine/log.h"

/// An element a FixedSizeIDMap can hold: id is -1 while the element belongs to no map.
template <class T>
class IDItem {
public:
    virtual ~IDItem() = default;
    virtual int id() const = 0;
    virtual void set_id(int value) = 0;
};

/// Holds non-owning pointers: the caller keeps the elements alive while they are in the map.
template <class T>
class FixedSizeIDMap {
public:
    explicit FixedSizeIDMap(int size) : m_size(size < 0 ? 0 : size), m_idPool(m_size) { Reset(); }

    int Count() const { return m_count; }
    int Size() const { return m_size; }
    int Space() const { return m_size - m_count; }
    /// Slot -> dense position, or -1 for a free slot.
    const std::vector<int>& Indices() const { return m_index; }

    void Add(T* item) {
        m_changedInEnumeration = true;
        if (item == nullptr) throw engine::ArgumentNullException("item");
        if (item->id() != -1) {
            engine::Debug::LogError("id map item " + DescribeItem(item) + " already has id " +
                                    std::to_string(item->id()));
            return;
        }
        if (m_idPool.Count() == 0) {
            engine::Debug::LogError("id map is full");
            return;
        }
        const int slot = m_idPool.Dequeue();
        // Smallest id above m_lastId that falls in this slot; C++ division truncates like the
        // original, so -1 gives q = 0 and r = -1.
        const long long q = m_lastId / m_size;
        const long long r = m_lastId % m_size;
        const long long id = r >= slot ? slot + static_cast<long long>(m_size) * (q + 1)
                                       : slot + static_cast<long long>(m_size) * q;
        m_lastId = static_cast<int>(id);
        item->set_id(m_lastId);
        m_items[m_count] = item;
        m_index[slot] = m_count;
        ++m_count;
    }

    bool Remove(int id) {
        m_changedInEnumeration = true;
        const int position = PositionOf(id);
        if (position < 0) return false;
        RemoveAtPosition(position);
        return true;
    }

    bool Remove(T* item) {
        m_changedInEnumeration = true;
        if (item == nullptr) return false;
        const int position = PositionOf(item->id());
        if (position < 0 || m_items[position] != item) return false;
        RemoveAtPosition(position);
        return true;
    }

    bool ContainsKey(int id) const { return PositionOf(id) >= 0; }

    bool ContainsValue(const T* item) const {
        if (item == nullptr) return false;
        const int position = PositionOf(item->id());
        return position >= 0 && m_items[position] == item;
    }

    bool TryGetValue(int id, T*& item) const {
        const int position = PositionOf(id);
        item = position >= 0 ? m_items[position] : nullptr;
        return position >= 0;
    }

    T* operator[](int id) const {
        const int position = PositionOf(id);
        if (position < 0)
            throw engine::InvalidOperationException("Id Map has no item with id " + std::to_string(id));
        return m_items[position];
    }

    /// The element at a dense position; out of range is an index failure.
    T* GetItem(int index) const {
        if (index < 0 || index >= m_count) throw engine::IndexOutOfRangeException();
        return m_items[index];
    }

    void Clear() {
        m_changedInEnumeration = true;
        for (int i = 0; i < m_count; ++i) m_items[i]->set_id(-1);
        Reset();
    }

    /// Walks the elements in dense order. Beginning clears the change mark; a step after a change fails.
    using iterator = FixedEnumerator<FixedSizeIDMap>;
    iterator begin() { return iterator::Begin(this); }
    iterator end() { return iterator::End(this, m_count); }

private:
    friend iterator;
    T* EnumeratedElement(int position) const { return m_items[position]; }

    void Reset() {
        m_count = 0;
        m_lastId = -1;
        m_items.assign(static_cast<std::size_t>(m_size), nullptr);
        m_index.assign(static_cast<std::size_t>(m_size), -1);
        m_idPool.Clear();
        for (int i = 0; i < m_size; ++i) m_idPool.Enqueue(i);
    }

    int PositionOf(int id) const {
        if (id < 0 || m_size == 0) return -1;
        const int position = m_index[id % m_size];
        if (position < 0 || m_items[position]->id() != id) return -1;
        return position;
    }

    void RemoveAtPosition(int position) {
        T* item = m_items[position];
        const int slot = item->id() % m_size;
        m_idPool.Enqueue(slot);
        m_index[slot] = -1;
        item->set_id(-1);
        const int last = m_count - 1;
        if (position != last) {
            m_items[position] = m_items[last];
            m_index[m_items[position]->id() % m_size] = position;
        }
        m_items[last] = nullptr;
        --m_count;
    }

    static std::string DescribeItem(const T* item) {
        if constexpr (requires { item->ToString(); }) {
            return item->ToString();
        } else {
            return "#" + std::to_string(item->id());
        }
    }

    int m_size;
    int m_count = 0;
    int m_lastId = -1;
    std::vector<T*> m_items;
    std::vector<int> m_index;
    FixedQueue<int> m_idPool;
    bool m_changedInEnumeration = false;
};
