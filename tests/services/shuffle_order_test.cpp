/*
 * Draws shuffled orders to the end and checks that they hold each number from 0 to size - 1 once,
 * and that the order depends on the engine's random state. The seed is set before the orders are
 * created, so runs are repeatable.
 */
#include "services/shuffle_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/random.h"

namespace {

// Empties the order; -1 is the end mark and is not stored.
std::vector<int> DrawAll(ShuffleOrder& order) {
    std::vector<int> drawn;
    for (int n = order.PopNext(); n != -1; n = order.PopNext()) drawn.push_back(n);
    return drawn;
}

TEST(ShuffleOrderTest, EveryNumberOnceThenExhausted) {
    engine::Random::InitState(7);
    for (int size : {0, 1, 3, 10}) {
        ShuffleOrder order(size);
        auto drawn = DrawAll(order);
        EXPECT_EQ(order.remain(), 0);
        EXPECT_EQ(order.PopNext(), -1);
        // Sorting removes the random order, so the draw can be compared with 0, 1, 2 and so on.
        // Size 0 compares two empty lists.
        std::sort(drawn.begin(), drawn.end());
        std::vector<int> expected(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(drawn, expected) << size;
        // Reset makes a drained order full again.
        order.Reset();
        EXPECT_EQ(order.remain(), size);
        EXPECT_EQ(order.count(), size);
    }
}

TEST(ShuffleOrderTest, OrderVariesWithTheEngineRandom) {
    // Over several seeds a 6-number draw cannot always come out in the same order.
    std::vector<std::vector<int>> orders;
    for (int seed = 1; seed <= 5; ++seed) {
        engine::Random::InitState(seed);
        ShuffleOrder order(6);
        orders.push_back(DrawAll(order));
    }
    EXPECT_TRUE(
        std::any_of(orders.begin(), orders.end(), [&](const auto& o) { return o != orders.front(); }));
}

}  // namespace
