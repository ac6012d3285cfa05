/*
 * Replaces the global operator new and delete with malloc and free, so that allocations raise one
 * counter for the whole program. An AllocationCounter remembers the counter at its construction
 * and reports the difference, which includes allocations by other threads.
 */
#include "variables/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Initialized at compile time, so it is ready for allocations made by static constructors before
// main.
std::atomic<std::size_t> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // The scalar form does the counting, so an array counts once.
    return operator new(size);
}
// The non-throwing forms too: what they return is freed by the replaced operator delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace testsupport {

AllocationCounter::AllocationCounter() : start_(g_allocations.load()) {}

std::size_t AllocationCounter::total() {
    return g_allocations.load();
}

std::size_t AllocationCounter::count() const {
    return g_allocations.load() - start_;
}

}  // namespace testsupport
