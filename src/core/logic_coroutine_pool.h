// Recycled memory for logic routines: the coroutine frames, the shared LogicCoroutine blocks and the
// nodes of the managers' coroutine lists. A routine started and finished every tick (a bullet's
// removal one tick after it disappears) would otherwise cost three heap allocations each time.
//
// Blocks are kept per size class (multiples of 64 bytes up to 1 KiB) in free lists of the calling
// thread; a freed block goes back to the list of the thread that frees it. Larger requests go to the
// global heap. The lists only grow to the most blocks a thread has used at once, and are handed back
// to the heap when the thread ends.
#pragma once

#include <cstddef>
#include <new>

namespace logiccoroutinepool {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kLargestPooled = 1024;

/// A block of at least `size` bytes, aligned for any ordinary type.
void* Allocate(std::size_t size);
/// Returns a block from Allocate(size) with the same size.
void Deallocate(void* block, std::size_t size) noexcept;
/// Blocks waiting in this thread's free list of the class that holds `size` (0 for unpooled sizes).
std::size_t FreeBlocks(std::size_t size);

/// The standard allocator interface over the pool, for std::allocate_shared and node containers.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not pooled");
        if (n > kLargestPooled / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { Deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace logiccoroutinepool
