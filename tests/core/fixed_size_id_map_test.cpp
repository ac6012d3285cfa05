/*
 * Checks a fixed-capacity map that gives each added item an id and finds it again by that id. An
 * id modulo the capacity names a slot, and a reused slot gets a higher id than before, so an old
 * id does not match the new occupant. Items are also kept packed for walking, so a removal can
 * change their order. The map writes ids into the items themselves, and -1 marks an item that is
 * in no map.
 */
#include "core/fixed_size_id_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/log_capture.h"
#include "engine/exception.h"

namespace {

// The id must start at -1, because Add refuses an item that already has one.
struct Item : IDItem<Item> {
    int m_id = -1;
    int id() const override { return m_id; }
    void set_id(int value) override { m_id = value; }
};

std::vector<Item*> Walk(FixedSizeIDMap<Item>& map) {
    std::vector<Item*> out;
    for (Item* item : map) out.push_back(item);
    return out;
}

TEST(FixedSizeIDMapTest, IdsGrowAndFreedSlotsAreReused) {
    FixedSizeIDMap<Item> map(4);
    Item items[6];
    for (int i = 0; i < 4; ++i) map.Add(&items[i]);
    EXPECT_EQ((std::vector<int>{items[0].id(), items[1].id(), items[2].id(), items[3].id()}),
              (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(map.Remove(1));
    EXPECT_EQ(items[1].id(), -1);
    map.Add(&items[4]);
    // Slot 1 is the only free one and the last id was 3; the next id above 3 that gives 1 modulo 4
    // is 5.
    EXPECT_EQ(items[4].id(), 5);
    EXPECT_FALSE(map.ContainsKey(1));
    EXPECT_EQ(map[5], &items[4]);
    // Slots come back oldest freed first.
    EXPECT_TRUE(map.Remove(&items[3]));
    EXPECT_TRUE(map.Remove(0));
    map.Add(&items[5]);
    EXPECT_EQ(items[5].id(), 7);  // slot 3, above the last id 5
}

TEST(FixedSizeIDMapTest, RemoveRefusesStaleIdsAndForeignObjects) {
    FixedSizeIDMap<Item> map(2);
    Item a, b, impostor;
    map.Add(&a);
    map.Add(&b);
    map.Remove(0);
    Item c;
    map.Add(&c);  // id 2 takes slot 0
    // Id 0 points to slot 0, which now holds id 2. The stored id must be compared in full, or this
    // call would remove c.
    EXPECT_FALSE(map.Remove(0));
    EXPECT_FALSE(map.Remove(-1));
    // The impostor carries a live id, so only comparing the object's address tells it apart from
    // c.
    impostor.set_id(2);
    EXPECT_FALSE(map.Remove(&impostor));
    EXPECT_FALSE(map.ContainsValue(&impostor));
    EXPECT_TRUE(map.ContainsValue(&c));
    Item* found = &impostor;
    // A failed lookup also overwrites the output with null, so the earlier pointer does not
    // survive.
    EXPECT_FALSE(map.TryGetValue(0, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(map.TryGetValue(2, found));
    EXPECT_EQ(found, &c);
}

TEST(FixedSizeIDMapTest, DenseOrderFollowsSwapWithLast) {
    FixedSizeIDMap<Item> map(4);
    Item items[4];
    for (auto& item : items) map.Add(&item);
    map.Remove(&items[0]);
    // The last item moves into the hole at position 0, turning 0, 1, 2, 3 into 3, 1, 2.
    EXPECT_EQ(Walk(map), (std::vector<Item*>{&items[3], &items[1], &items[2]}));
    // Indices goes from slot to packed position: slot 3 now points to position 0, and the freed
    // slot 0 holds -1. GetItem takes a packed position, not an id.
    EXPECT_EQ(map.Indices()[3], 0);
    EXPECT_EQ(map.Indices()[0], -1);
    EXPECT_EQ(map.GetItem(0), &items[3]);
}

TEST(FixedSizeIDMapTest, AddErrorsAreLoggedAndIgnored) {
    testsupport::LogCapture log;
    FixedSizeIDMap<Item> map(1);
    Item owned, full, other;
    owned.set_id(9);
    // Refused because of its id 9, so it takes no room and the single place is still free for
    // other.
    map.Add(&owned);
    EXPECT_EQ(map.Count(), 0);
    map.Add(&other);
    map.Add(&full);
    EXPECT_EQ(full.id(), -1);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"id map item #9 already has id 9", "id map is full"}));
}

TEST(FixedSizeIDMapTest, IndexerOfMissingIdFails) {
    FixedSizeIDMap<Item> map(3);
    try {
        (void)map[7];
        ADD_FAILURE();
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Id Map has no item with id 7");
    }
}

TEST(FixedSizeIDMapTest, ClearResetsIdsAndCounter) {
    FixedSizeIDMap<Item> map(3);
    Item a, b;
    map.Add(&a);
    map.Add(&b);
    map.Clear();
    EXPECT_EQ(a.id(), -1);
    EXPECT_EQ(b.id(), -1);
    EXPECT_EQ(map.Count(), 0);
    // Adding b again works only because Clear set its id back to -1; the id 0 shows that numbering
    // starts over.
    map.Add(&b);
    EXPECT_EQ(b.id(), 0);
}

TEST(FixedSizeIDMapTest, EnumerationOfOneAndChangeDuringWalk) {
    FixedSizeIDMap<Item> map(3);
    Item a, b;
    map.Add(&a);
    EXPECT_EQ(Walk(map), std::vector<Item*>{&a});
    map.Add(&b);
    std::vector<Item*> seen;
    EXPECT_THROW(
        {
            for (Item* item : map) {
                seen.push_back(item);
                // The removal itself goes through and the loop throws on its next step, so b is
                // not visited.
                map.Remove(item);
            }
        },
        engine::InvalidOperationException);
    EXPECT_EQ(seen, std::vector<Item*>{&a});
}

}  // namespace
