#include "match/ordered_slot_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Table = OrderedSlotTable<int, std::string>;

std::vector<int> Keys(const Table& t) {
    std::vector<int> keys;
    t.ForEach([&keys](int k, const std::string&) { keys.push_back(k); });
    return keys;
}

TEST(OrderedSlotTable, WalksInInsertionOrderUntilSomethingIsRemoved) {
    Table t;
    for (int k : {50, 3, 9000, 7}) EXPECT_TRUE(t.Add(k, std::to_string(k)));
    EXPECT_EQ(Keys(t), (std::vector<int>{50, 3, 9000, 7}));
    EXPECT_FALSE(t.Add(3, "again")) << "a present key is not replaced";
    EXPECT_EQ(*t.Find(3), "3");
    EXPECT_EQ(t.Count(), 4);
}

TEST(OrderedSlotTable, TheMostRecentlyFreedSlotIsReusedFirst) {
    Table t;
    for (int k : {1, 2, 3, 4, 5}) t.Add(k, {});
    EXPECT_TRUE(t.Remove(2));
    EXPECT_TRUE(t.Remove(4));
    EXPECT_FALSE(t.Remove(4));
    t.Add(10, {});  // takes 4's slot, freed last
    t.Add(11, {});  // then 2's slot
    t.Add(12, {});  // then a new slot at the end
    EXPECT_EQ(Keys(t), (std::vector<int>{1, 11, 3, 10, 5, 12}));
    EXPECT_EQ(t.Find(2), nullptr);
    EXPECT_TRUE(t.ContainsKey(11));
}

TEST(OrderedSlotTable, AWalkMayChangeTheTable) {
    Table t;
    for (int k : {1, 2, 3}) t.Add(k, {});
    std::vector<int> seen;
    t.ForEach([&](int k, const std::string&) {
        seen.push_back(k);
        if (k == 1) {
            t.Remove(3);
            for (int extra = 100; extra < 140; ++extra)
                t.Add(extra, std::string(64, 'x'));  // grows the slots
        }
    });
    ASSERT_EQ(seen.size(), 2u + 40u) << "the removed entry is skipped, the added ones are reached";
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], 100) << "the freed slot was reused by the first addition";
}

TEST(OrderedSlotTable, ClearStartsOver) {
    Table t;
    t.Add(1, {});
    t.Add(2, {});
    t.Remove(1);
    t.Clear();
    t.Add(3, {});
    t.Add(4, {});
    EXPECT_EQ(Keys(t), (std::vector<int>{3, 4}));
    EXPECT_EQ((t.Entries()), (std::vector<std::pair<int, std::string>>{{3, {}}, {4, {}}}));
}

}  // namespace

namespace {

// Keys of 16 bits take the dense index: the whole key range, the same order rules.
TEST(OrderedSlotTable, SixteenBitKeysCoverTheirWholeRange) {
    OrderedSlotTable<std::uint16_t, int> t;
    EXPECT_EQ(t.Find(7), nullptr) << "an empty table answers without an index";
    for (std::uint16_t k : {std::uint16_t{65535}, std::uint16_t{0}, std::uint16_t{300}}) t.Add(k, k + 1);
    EXPECT_FALSE(t.Add(0, 9));
    EXPECT_EQ(*t.Find(65535), 65536);
    t.Remove(0);
    t.Add(12, 13);
    std::vector<std::uint16_t> keys;
    t.ForEach([&keys](std::uint16_t k, int) { keys.push_back(k); });
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{65535, 12, 300}));
    t.Clear();
    EXPECT_FALSE(t.ContainsKey(65535));
}

}  // namespace

namespace {

// Wider integer keys: the small non-negative ones take an array, the others the map; the two
// answer alike, also across the boundary and for negative keys.
TEST(OrderedSlotTable, WideKeysAnswerAlikeOnBothSidesOfTheSmallRange) {
    OrderedSlotTable<std::int32_t, int> t;
    const std::vector<std::int32_t> keys{9, -1, 255, 256, 0, 1 << 30, -(1 << 30), 3};
    EXPECT_EQ(t.Find(3), nullptr) << "an empty table answers without an index";
    // Each key's value is the key with a few bits flipped: distinct, and no overflow at the extremes.
    const auto value = [](std::int32_t k) { return k ^ 0x5a5a; };
    for (std::int32_t k : keys) EXPECT_TRUE(t.Add(k, value(k)));
    for (std::int32_t k : keys) {
        ASSERT_NE(t.Find(k), nullptr) << k;
        EXPECT_EQ(*t.Find(k), value(k)) << k;
        EXPECT_FALSE(t.Add(k, 0)) << k;
    }
    for (std::int32_t absent : {1, 254, 257, -2, 100000}) EXPECT_FALSE(t.ContainsKey(absent)) << absent;
    EXPECT_TRUE(t.Remove(255));
    EXPECT_TRUE(t.Remove(-1));
    EXPECT_TRUE(t.Remove(256));
    EXPECT_FALSE(t.ContainsKey(255));
    EXPECT_FALSE(t.ContainsKey(-1));
    EXPECT_FALSE(t.ContainsKey(256));
    t.Add(256, 7);  // takes 256's slot, freed last
    t.Add(-1, 8);   // then -1's
    std::vector<std::int32_t> order;
    t.ForEach([&order](std::int32_t k, int) { order.push_back(k); });
    EXPECT_EQ(order, (std::vector<std::int32_t>{9, -1, 256, 0, 1 << 30, -(1 << 30), 3}));
    EXPECT_EQ(*t.Find(-1), 8);
    EXPECT_EQ(*t.Find(256), 7);
    t.Clear();
    for (std::int32_t k : keys) EXPECT_FALSE(t.ContainsKey(k)) << k;
}

}  // namespace
