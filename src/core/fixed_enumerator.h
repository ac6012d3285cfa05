// The one enumerator of the fixed-capacity containers (FixedQueue, FixedSizeIDMap): it walks the
// positions 0 to the count taken when the walk began. Beginning a walk clears the container's
// change mark; a step after any change fails, so nothing is yielded from a changed container.
//
// A container provides `bool m_changedInEnumeration` (set by every change) and
// `EnumeratedElement(int position)`, and befriends its enumerator.
#pragma once

#include <cstddef>
#include <iterator>

#include "engine/exception.h"

template <class Container>
class FixedEnumerator {
public:
    using difference_type = std::ptrdiff_t;

    FixedEnumerator(Container* container, int position) : m_container(container), m_position(position) {}

    decltype(auto) operator*() const { return m_container->EnumeratedElement(m_position); }
    FixedEnumerator& operator++() {
        if (m_container->m_changedInEnumeration)
            throw engine::InvalidOperationException("Fixed queue changed in enumeration");
        ++m_position;
        return *this;
    }
    bool operator==(const FixedEnumerator& other) const { return m_position == other.m_position; }
    bool operator!=(const FixedEnumerator& other) const { return m_position != other.m_position; }

    /// The walk over a container: begin clears its change mark; the end is its count at that moment.
    static FixedEnumerator Begin(Container* container) {
        container->m_changedInEnumeration = false;
        return FixedEnumerator(container, 0);
    }
    static FixedEnumerator End(Container* container, int count) { return FixedEnumerator(container, count); }

private:
    Container* m_container;
    int m_position;
};
