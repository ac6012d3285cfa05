/*
 * Checks a queue of fixed capacity that hands items out oldest first and reuses the room they
 * leave. Items can be read by index from either end: Back counts from the oldest, Front from the
 * newest. Misuse throws an exception whose exact text is part of what is tested. Changing the
 * queue during a range-for makes the next step of that loop throw.
 */
#include "core/fixed_queue.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using Queue = FixedQueue<std::string>;

// Returns a queue filled to its capacity of 3, so one more Enqueue must fail.
Queue MakeABC() {
    Queue q(3);
    q.Enqueue("a");
    q.Enqueue("b");
    q.Enqueue("c");
    return q;
}

std::vector<std::string> Items(Queue& q) {
    std::vector<std::string> out;
    for (const auto& item : q) out.push_back(item);
    return out;
}

TEST(FixedQueueTest, AccessFromBothEnds) {
    auto q = MakeABC();
    EXPECT_EQ(q.Peek(), "a");
    EXPECT_EQ(q.Back(0), "a");
    EXPECT_EQ(q.Back(2), "c");
    EXPECT_EQ(q.Front(0), "c");
    EXPECT_EQ(q.Front(2), "a");
    EXPECT_EQ(Items(q), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(q.Space(), 0);
    EXPECT_TRUE(q.Contains("b"));
    EXPECT_FALSE(q.Contains("d"));
}

TEST(FixedQueueTest, WrapsAroundKeepingOldestFirst) {
    auto q = MakeABC();
    EXPECT_EQ(q.Dequeue(), "a");
    EXPECT_EQ(q.Dequeue(), "b");
    // Two items have left, so d and e fit in the freed room. The oldest is now c, which makes
    // Back(1) d and Front(2) c.
    q.Enqueue("d");
    q.Enqueue("e");
    EXPECT_EQ(Items(q), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(q.Front(0), "e");
    EXPECT_EQ(q.Back(1), "d");
    EXPECT_EQ(q.Front(2), "c");
}

struct FailureCase {
    const char* message;
    std::function<void(Queue&)> op;
};

TEST(FixedQueueTest, MisuseFailsWithItsMessage) {
    // With three items the valid indexes are 0 to 2, so 3 is the first one too far. A negative
    // index gives the same message.
    const std::vector<FailureCase> full = {
        {"Fixed Queue is Full", [](Queue& q) { q.Enqueue("d"); }},
        {"Fixed Queue Back index over count", [](Queue& q) { q.Back(3); }},
        {"Fixed Queue Back index over count", [](Queue& q) { q.Back(-1); }},
        {"Fixed Queue Front index over count", [](Queue& q) { q.Front(3); }},
    };
    for (const auto& c : full) {
        // Each case gets a new queue, so an operation that changes it cannot affect the next case.
        auto q = MakeABC();
        // The exception is caught by hand because its message is compared as well as its type.
        try {
            c.op(q);
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const engine::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Even index 0 is out of range here, since the count is 0.
    const std::vector<FailureCase> empty = {
        {"Dequeue from an empty queue", [](Queue& q) { q.Dequeue(); }},
        {"Peek from an empty queue", [](Queue& q) { q.Peek(); }},
        {"Fixed Queue Front index over count", [](Queue& q) { q.Front(0); }},
    };
    for (const auto& c : empty) {
        Queue q(2);
        try {
            c.op(q);
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const engine::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(FixedQueueTest, ChangeDuringEnumerationFailsAtNextStep) {
    // Capacity 4 leaves room for the "x" added in the loop, so the exception comes from the
    // enumeration and not from a full queue.
    Queue q(4);
    q.Enqueue("a");
    q.Enqueue("b");
    std::vector<std::string> seen;
    try {
        for (const auto& item : q) {
            seen.push_back(item);
            q.Enqueue("x");
        }
        ADD_FAILURE() << "enumeration went on after a change";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Fixed queue changed in enumeration");
    }
    // The body ran once: the change itself is accepted, and the failure comes when the loop moves
    // on from "a".
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
    // A fresh enumeration clears the mark.
    EXPECT_EQ(Items(q), (std::vector<std::string>{"a", "b", "x"}));
}

TEST(FixedQueueTest, ClearEmptiesAndCopyToDropsOverflow) {
    auto q = MakeABC();
    std::array<std::string, 4> array{};
    // Copying starts at slot 2 of 4, which leaves room for a and b; c is dropped without an error.
    q.CopyTo(array, 2);
    EXPECT_EQ(array, (std::array<std::string, 4>{"", "", "a", "b"}));
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    // Clear removes the items but keeps the capacity of 3, and the next item added becomes the
    // oldest.
    EXPECT_EQ(q.Size(), 3);
    q.Enqueue("z");
    EXPECT_EQ(q.Peek(), "z");
}

}  // namespace
