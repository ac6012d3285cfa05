/*
 * Holds the undrawn numbers in a vector; each draw removes one at random, so none repeats until
 * Reset refills it.
 */
#include "services/shuffle_order.h"

#include "core/collections_extension.h"
#include "engine/random.h"

ShuffleOrder::ShuffleOrder(int size) : m_count(size < 0 ? 0 : size) {
    Reset();
}

int ShuffleOrder::PopNext() {
    if (m_numList.empty()) return -1;
    const int position = engine::Random::Range(0, remain());
    const int number = m_numList[static_cast<std::size_t>(position)];
    // The number is read first, as removal changes what this position holds.
    CollectionsExtension::QuickRemoveAt(m_numList, position);
    return number;
}

void ShuffleOrder::Reset() {
    m_numList.clear();
    for (int i = 0; i < m_count; ++i) m_numList.push_back(i);
}
