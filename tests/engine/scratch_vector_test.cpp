/*
 * Checks by contents and by address that scratch vectors start empty, reuse storage between
 * scopes, and are separate for nested scopes and for threads.
 */
#include "engine/scratch_vector.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using engine::ScratchVector;

TEST(ScratchVector, StartsEmptyAndKeepsItsCapacityForTheNextScope) {
    const int* storage = nullptr;
    {
        ScratchVector<int> items;
        EXPECT_TRUE(items->empty());
        items->assign(100, 7);
        storage = items->data();
    }
    ScratchVector<int> again;
    EXPECT_TRUE(again->empty()) << "emptied when the last scope ended";
    EXPECT_GE(again->capacity(), 100u);
    // One element fits the kept capacity of at least 100, so this push cannot move the storage.
    again->push_back(1);
    EXPECT_EQ(again->data(), storage) << "the same storage, no new allocation";
}

TEST(ScratchVector, NestedScopesBorrowDifferentVectors) {
    ScratchVector<int> outer;
    outer->assign({1, 2, 3});
    {
        ScratchVector<int> inner;
        EXPECT_TRUE(inner->empty());
        inner->push_back(9);
        EXPECT_NE(&*inner, &*outer);
    }
    EXPECT_EQ(*outer, (std::vector<int>{1, 2, 3})) << "the inner scope left the outer copy alone";
}

TEST(ScratchVector, EachThreadHasItsOwnStack) {
    ScratchVector<int> ours;
    // This element stays in place while the other thread must still see an empty vector.
    ours->push_back(1);
    std::vector<int>* theirs = nullptr;
    std::thread other([&theirs] {
        ScratchVector<int> items;
        EXPECT_TRUE(items->empty());
        // The address is only compared after the thread has ended, never dereferenced.
        theirs = &*items;
    });
    other.join();
    EXPECT_NE(theirs, &*ours);
    EXPECT_EQ(ours->size(), 1u);
}

}  // namespace
