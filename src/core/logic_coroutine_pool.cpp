#include "core/logic_coroutine_pool.h"

#include <array>

#if defined(__SANITIZE_ADDRESS__)
#define FRAY_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAY_POOL_POISONS 1
#endif
#endif
#if defined(FRAY_POOL_POISONS)
#include <sanitizer/asan_interface.h>
#endif

namespace logiccoroutinepool {
namespace {

// Under AddressSanitizer a block waiting in a free list is poisoned, so a routine frame or
// coroutine block read after it was freed is reported even though the heap never saw the free.
#if defined(FRAY_POOL_POISONS)
void Poison(void* block, std::size_t bytes) {
    ASAN_POISON_MEMORY_REGION(block, bytes);
}
void Unpoison(void* block, std::size_t bytes) {
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
}
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

constexpr std::size_t kClasses = kLargestPooled / kGranule;

struct FreeBlock {
    FreeBlock* next;
};

struct FreeLists {
    std::array<FreeBlock*, kClasses> heads{};
    std::array<std::size_t, kClasses> counts{};
    bool closed = false;  // the thread is ending: blocks go straight back to the heap
};

// Trivially destructible, so it stays readable while other thread-local and static objects that
// hold routines are destroyed; the reaper below empties it when the thread ends.
thread_local constinit FreeLists t_lists;

/// The class of a pooled size (1 .. kLargestPooled); sizes of one class share a block size.
std::size_t ClassOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule - 1;
}

std::size_t BlockBytes(std::size_t c) {
    return (c + 1) * kGranule;
}

bool Pooled(std::size_t size) {
    return size > 0 && size <= kLargestPooled;
}

struct Reaper {
    bool armed = false;
    ~Reaper() {
        t_lists.closed = true;
        for (std::size_t c = 0; c < kClasses; ++c) {
            while (FreeBlock* block = t_lists.heads[c]) {
                Unpoison(block, BlockBytes(c));
                t_lists.heads[c] = block->next;
                ::operator delete(block);
            }
            t_lists.counts[c] = 0;
        }
    }
};
thread_local Reaper t_reaper;

}  // namespace

void* Allocate(std::size_t size) {
    if (!Pooled(size) || t_lists.closed) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* block = t_lists.heads[c]) {
        Unpoison(block, BlockBytes(c));
        t_lists.heads[c] = block->next;
        --t_lists.counts[c];
        return block;
    }
    t_reaper.armed = true;  // constructs the reaper of this thread on its first pooled block
    return ::operator new(BlockBytes(c));
}

void Deallocate(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (!Pooled(size) || t_lists.closed) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    auto* free = static_cast<FreeBlock*>(block);
    free->next = t_lists.heads[c];
    t_lists.heads[c] = free;
    ++t_lists.counts[c];
    Poison(free, BlockBytes(c));
}

std::size_t FreeBlocks(std::size_t size) {
    return Pooled(size) ? t_lists.counts[ClassOf(size)] : 0;
}

}  // namespace logiccoroutinepool
