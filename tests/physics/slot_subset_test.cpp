// The subset must walk exactly as a walk of the whole slot table that skips the other entries,
// also when the walk itself adds and removes entries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "physics/detail/slot_subset.h"
#include "physics/detail/slot_table.h"

namespace {

using physics_detail::SlotSubset;
using physics_detail::SlotTable;

// The tests hand pointers to items to both collections, so the vector that owns the items must not
// grow while they are in use.
struct Item {
    int32_t id;
    bool inSubset;
};

// A table and the subset of its entries marked inSubset, changed together as the world changes
// its body table and its list of moving bodies.
class TableAndSubset {
public:
    // The table goes first because it chooses the slot, and that same slot then keys the subset.
    // With one slot number for both, slot order means the same thing in the two walks.
    void Add(Item* item) {
        const int32_t slot = table.Add(item->id, item);
        if (item->inSubset) subset.Insert(slot, item);
    }
    void Remove(Item* item) {
        // The slot has to be looked up while the id is still in the table, so the subset is
        // changed before the table. Erase is called for items outside the subset too; it then
        // answers false and the removal goes on.
        subset.Erase(table.SlotOf(item->id));
        table.Remove(item->id);
    }
    SlotTable<Item> table;
    SlotSubset<Item> subset;
};

// Turning pointers into ids makes a failed comparison print readable numbers instead of addresses.
std::vector<int32_t> Ids(const std::vector<Item*>& items) {
    std::vector<int32_t> ids;
    for (const Item* i : items) ids.push_back(i->id);
    return ids;
}

TEST(SlotSubset, FollowsTheTableOrderAcrossReusedSlots) {
    std::vector<Item> items{{1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}, {7, true}};
    TableAndSubset t;
    // Ids 1 to 5 take slots 0 to 4 in order.
    for (int i = 0; i < 5; ++i) t.Add(&items[i]);
    t.Remove(&items[3]);  // slot 3 freed, then slot 0
    t.Remove(&items[0]);
    t.Add(&items[5]);  // takes slot 0 (freed last), outside the subset
    t.Add(&items[6]);  // takes slot 3
    std::vector<Item*> fromTable, fromSubset;
    t.table.ForEach([&](Item* i) {
        if (i->inSubset) fromTable.push_back(i);
    });
    t.subset.ForEach([&](Item* i) { fromSubset.push_back(i); });
    EXPECT_EQ(Ids(fromSubset), Ids(fromTable));
    // The slots now hold ids 6, 2, 3, 7, 5. Leaving out 6 and 2 gives 3, 7, 5, so id 7 comes
    // before id 5 although it was added later: slot order counts, not insertion order.
    EXPECT_EQ(Ids(fromSubset), (std::vector<int32_t>{3, 7, 5}));
    EXPECT_EQ(t.subset.Count(), 3);
    EXPECT_FALSE(t.subset.Erase(0));  // slot 0 holds an entry outside the subset
}

// What a walk does to the collection when it meets one entry; both walks must visit the same.
struct MutationCase {
    std::string name;
    // The change runs when the walk reaches this id, which therefore has to be in the subset, as
    // only such entries reach the visitor.
    int32_t visitingId;
    std::function<void(TableAndSubset&, std::vector<Item>&)> mutate;
};

class SlotSubsetMutation : public ::testing::TestWithParam<MutationCase> {};

TEST_P(SlotSubsetMutation, WalkMatchesTheTablesWalk) {
    const MutationCase& c = GetParam();
    // Each call builds its own items and collections, so the change made in one walk cannot leak
    // into the other.
    auto walk = [&](bool throughSubset) {
        // Ids 1 to 4 in the collection; 5 and 6 wait to be added; 2 is outside the subset.
        std::vector<Item> items{{1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, true}};
        TableAndSubset t;
        for (int i = 0; i < 4; ++i) t.Add(&items[i]);
        std::vector<int32_t> visited;
        // Limits the change to one run per walk.
        bool mutated = false;
        auto visit = [&](Item* i) {
            // The id is recorded before the change, since the change may remove the very entry
            // being visited.
            visited.push_back(i->id);
            if (!mutated && i->id == c.visitingId) {
                mutated = true;
                c.mutate(t, items);
            }
        };
        if (throughSubset) {
            t.subset.ForEach(visit);
        } else {
            t.table.ForEach([&](Item* i) {
                if (i->inSubset) visit(i);
            });
        }
        return visited;
    };
    // Only the agreement of the two walks is checked. Whether an entry added during the walk is
    // still visited is decided by the table, and the subset has to follow.
    EXPECT_EQ(walk(true), walk(false));
}

INSTANTIATE_TEST_SUITE_P(ChangesDuringTheWalk, SlotSubsetMutation,
                         ::testing::Values(MutationCase{"RemoveAhead", 1,
                                                        [](TableAndSubset& t, std::vector<Item>& i) {
                                                            // Ids 1 to 4 sit in slots 0 to 3, so at slot 0 this
                                                            // empties slot 3, which the walk has yet to reach.
                                                            t.Remove(&i[3]);
                                                        }},
                                           MutationCase{"RemoveSelf", 3,
                                                        [](TableAndSubset& t, std::vector<Item>& i) {
                                                            t.Remove(&i[2]);
                                                        }},
                                           MutationCase{"RemoveBehind", 4,
                                                        [](TableAndSubset& t, std::vector<Item>& i) {
                                                            // At slot 3 this empties slot 0, already passed; the
                                                            // walk must neither skip nor repeat an entry because
                                                            // of it.
                                                            t.Remove(&i[0]);
                                                        }},
                                           MutationCase{
                                               "AddAtTheEnd", 3,
                                               [](TableAndSubset& t, std::vector<Item>& i) { t.Add(&i[4]); }},
                                           MutationCase{"AddIntoAFreedSlotAhead", 1,
                                                        [](TableAndSubset& t, std::vector<Item>& i) {
                                                            // Slot 2 is freed and taken by id 5 while the walk
                                                            // stands at slot 0, so the new entry lies ahead.
                                                            t.Remove(&i[2]);
                                                            t.Add(&i[4]);
                                                        }},
                                           MutationCase{"AddIntoAFreedSlotBehind", 4,
                                                        [](TableAndSubset& t, std::vector<Item>& i) {
                                                            t.Remove(&i[0]);
                                                            t.Add(&i[4]);
                                                        }},
                                           MutationCase{"RemoveSelfAndReuseItsSlot", 3,
                                                        [](TableAndSubset& t, std::vector<Item>& i) {
                                                            // The current slot 2 gets a new owner, id 5, during
                                                            // its own visit.
                                                            t.Remove(&i[2]);
                                                            t.Add(&i[4]);
                                                        }},
                                           MutationCase{"RemoveTwoAddTwo", 1,
                                                        [](TableAndSubset& t, std::vector<Item>& i) {
                                                            // Slot 3 is freed first and slot 2 last, so id 5
                                                            // takes slot 2 and id 6 takes slot 3.
                                                            t.Remove(&i[3]);
                                                            t.Remove(&i[2]);
                                                            t.Add(&i[4]);
                                                            t.Add(&i[5]);
                                                        }}),
                         [](const ::testing::TestParamInfo<MutationCase>& info) { return info.param.name; });

TEST(SlotSubset, AWalkThatAnswersFalseStopsAtOnce) {
    std::vector<Item> items{{1, true}, {2, true}, {3, true}};
    // The subset lives on the heap so that the visitor can destroy it in the middle of the walk.
    auto subset = std::make_unique<SlotSubset<Item>>();
    // Slots are given directly here, as no table is involved.
    for (int i = 0; i < 3; ++i) subset->Insert(i, &items[i]);
    std::vector<int32_t> visited;
    subset->ForEach([&](Item* i) {
        visited.push_back(i->id);
        // This visitor returns a bool, where true continues the walk; the visitors above return
        // nothing and see the whole walk.
        if (i->id != 2) return true;
        subset.reset();  // the walk must not touch the subset after this answer
        return false;
    });
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 2}));
}

}  // namespace
