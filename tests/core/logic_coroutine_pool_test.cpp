#include "core/logic_coroutine_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <thread>

#include "core/logic_coroutine.h"

#if defined(__SANITIZE_ADDRESS__)
#define FRAY_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAY_TEST_ASAN 1
#endif
#endif
#if defined(FRAY_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

namespace pool = logiccoroutinepool;

TEST(LogicCoroutinePool, FreedBlockIsHandedOutAgainForEverySizeOfItsClass) {
    struct Case {
        std::size_t freed;
        std::size_t asked;
    };
    for (const Case c : {Case{1, 64}, Case{64, 1}, Case{65, 128}, Case{1000, 1024}, Case{200, 250}}) {
        void* first = pool::Allocate(c.freed);
        pool::Deallocate(first, c.freed);
        void* again = pool::Allocate(c.asked);
        EXPECT_EQ(again, first) << c.freed << " then " << c.asked;
        pool::Deallocate(again, c.asked);
    }
}

TEST(LogicCoroutinePool, BlocksOfOtherClassesAreNotMixed) {
    void* small = pool::Allocate(64);
    pool::Deallocate(small, 64);
    const std::size_t waiting = pool::FreeBlocks(64);
    void* larger = pool::Allocate(65);
    EXPECT_NE(larger, small);
    EXPECT_EQ(pool::FreeBlocks(64), waiting);
    // The whole block is usable and aligned for any ordinary type.
    std::memset(larger, 0xab, 128);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(larger) % alignof(std::max_align_t), 0u);
    pool::Deallocate(larger, 65);
}

TEST(LogicCoroutinePool, LargeAndEmptyRequestsBypassThePool) {
    const std::size_t large = pool::kLargestPooled + 1;
    void* block = pool::Allocate(large);
    std::memset(block, 0, large);
    pool::Deallocate(block, large);
    EXPECT_EQ(pool::FreeBlocks(large), 0u);
    void* empty = pool::Allocate(0);
    EXPECT_NE(empty, nullptr);
    pool::Deallocate(empty, 0);
    pool::Deallocate(nullptr, 64);  // no effect
}

TEST(LogicCoroutinePool, AnotherThreadKeepsItsOwnBlocksAndMayFreeOurs) {
    void* ours = pool::Allocate(300);
    const std::size_t before = pool::FreeBlocks(300);
    std::thread other([ours] {
        void* theirs = pool::Allocate(300);
        EXPECT_NE(theirs, ours);
        pool::Deallocate(theirs, 300);
        pool::Deallocate(ours, 300);  // into this thread's list, given back when it ends
        EXPECT_EQ(pool::FreeBlocks(300), 2u);
    });
    other.join();
    EXPECT_EQ(pool::FreeBlocks(300), before);
}

// The sanitizer never sees a pooled block freed, so the pool itself must make a freed block
// unreadable: a routine frame or coroutine used after its owner let it go is reported then.
TEST(LogicCoroutinePool, AFreedBlockIsPoisonedUntilItIsHandedOutAgain) {
#if !defined(FRAY_TEST_ASAN)
    GTEST_SKIP() << "only the AddressSanitizer build poisons free blocks";
#else
    void* block = pool::Allocate(100);
    pool::Deallocate(block, 100);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(block) + 127));
    void* again = pool::Allocate(120);
    ASSERT_EQ(again, block);
    EXPECT_EQ(__asan_region_is_poisoned(again, 128), nullptr);
    pool::Deallocate(again, 120);
#endif
}

TEST(LogicCoroutinePoolDeathTest, ReadingAFreedBlockIsReported) {
#if !defined(FRAY_TEST_ASAN)
    GTEST_SKIP() << "only the AddressSanitizer build poisons free blocks";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* frame = static_cast<volatile char*>(pool::Allocate(64));
            pool::Deallocate(const_cast<char*>(frame), 64);
            (void)frame[16];
        },
        "use-after-poison");
#endif
}

LogicRoutine Counts(int* steps) {
    ++*steps;
    co_yield nullptr;
    ++*steps;
}

std::size_t AllFreeBlocks() {
    std::size_t total = 0;
    for (std::size_t size = pool::kGranule; size <= pool::kLargestPooled; size += pool::kGranule)
        total += pool::FreeBlocks(size);
    return total;
}

TEST(LogicCoroutinePool, RoutineFrameCoroutineAndListNodeAreRecycled) {
    int steps = 0;
    LogicCoroutineList list;
    const auto cycle = [&] {
        auto coroutine = MakeLogicCoroutine(Counts(&steps), nullptr);
        list.push_back(coroutine);
        while (coroutine->MoveNext()) {
        }
        list.clear();
    };
    cycle();
    const std::size_t warm = AllFreeBlocks();
    EXPECT_GE(warm, 3u);  // frame, coroutine and node went back to the lists
    // A block taken from the heap in the second cycle would be one more in the lists now.
    cycle();
    EXPECT_EQ(AllFreeBlocks(), warm);
    EXPECT_EQ(steps, 4);
}

}  // namespace
