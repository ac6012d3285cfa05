// A first-in first-out ring buffer of fixed capacity. It allocates once (and again on Clear), and an
// enumeration fails when the queue changes under it.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "core/fixed_enumerator.h"
#include "engine/exception.h"

template <class T>
class FixedQueue {
public:
    explicit FixedQueue(int size) : m_size(size < 0 ? 0 : size), m_list(static_cast<std::size_t>(m_size)) {}

    int Count() const { return m_count; }
    int Size() const { return m_size; }
    int Space() const { return m_size - m_count; }

    void Enqueue(const T& item) {
        m_changedInEnumeration = true;
        if (m_count >= m_size) throw engine::InvalidOperationException("Fixed Queue is Full");
        m_list[m_front] = item;
        m_front = (m_front + 1) % m_size;
        ++m_count;
    }

    T Dequeue() {
        m_changedInEnumeration = true;
        if (m_count == 0) throw engine::InvalidOperationException("Dequeue from an empty queue");
        T item = std::move(m_list[m_back]);
        m_list[m_back] = T{};
        m_back = (m_back + 1) % m_size;
        --m_count;
        return item;
    }

    const T& Peek() const {
        if (m_count == 0) throw engine::InvalidOperationException("Peek from an empty queue");
        return m_list[m_back];
    }

    /// The element index places after the oldest; Back(0) is the oldest.
    const T& Back(int index) const {
        if (index < 0 || index >= m_count)
            throw engine::InvalidOperationException("Fixed Queue Back index over count");
        return m_list[(m_back + index) % m_size];
    }

    /// The element index places before the newest; Front(0) is the one enqueued last.
    const T& Front(int index) const {
        if (index < 0 || index >= m_count) {
            throw engine::InvalidOperationException("Fixed Queue Front index over count");
        }
        return m_list[((m_front - 1 - index) % m_size + m_size) % m_size];
    }

    void Clear() {
        m_changedInEnumeration = true;
        m_list.assign(static_cast<std::size_t>(m_size), T{});
        m_count = 0;
        m_front = 0;
        m_back = 0;
    }

    bool Contains(const T& item) const {
        for (int i = 0; i < m_count; ++i) {
            if (m_list[(m_back + i) % m_size] == item) return true;
        }
        return false;
    }

    /// Writes the elements oldest first into array from index on; what does not fit is dropped.
    template <class Array>
    void CopyTo(Array& array, int index) const {
        const int length = static_cast<int>(std::size(array));
        for (int i = 0; i < m_count && index + i < length; ++i) {
            if (index + i >= 0) array[index + i] = m_list[(m_back + i) % m_size];
        }
    }

    /// Walks the elements oldest first. Beginning clears the change mark; a step after a change fails.
    using iterator = FixedEnumerator<FixedQueue>;
    iterator begin() { return iterator::Begin(this); }
    /// The end is fixed when the walk begins: the count at that moment.
    iterator end() { return iterator::End(this, m_count); }

private:
    friend iterator;
    const T& EnumeratedElement(int position) const { return m_list[(m_back + position) % m_size]; }

    int m_size;
    int m_count = 0;
    int m_front = 0;
    int m_back = 0;
    std::vector<T> m_list;
    bool m_changedInEnumeration = false;
};
