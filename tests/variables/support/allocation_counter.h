// Counts the heap allocations made through operator new while it is alive; allocation_counter.cpp
// replaces the global operator new of the program it is linked into (the variable tests and
// benchmarks).
#pragma once

#include <cstddef>

namespace testsupport {

class AllocationCounter {
public:
    AllocationCounter();
    /// Allocations since construction.
    std::size_t count() const;
    /// Allocations since the program started.
    static std::size_t total();

private:
    std::size_t start_;
};

}  // namespace testsupport
