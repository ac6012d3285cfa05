// Draws the numbers 0 to n-1 in random order without repetition, from the engine's general random
// generator (never the logic random: results differ between clients).
#pragma once

#include <vector>

class ShuffleOrder {
public:
    explicit ShuffleOrder(int size);

    int count() const { return m_count; }
    int remain() const { return static_cast<int>(m_numList.size()); }
    /// A number not drawn yet, or -1 when none remain.
    int PopNext();
    int next() { return PopNext(); }
    void Reset();

private:
    int m_count;
    std::vector<int> m_numList;
};
