// Counts the heap allocations made through operator new while it is alive; the test program
// replaces the global operator new for that.
#pragma once

#include <cstddef>

namespace testsupport {

class AllocationCounter {
public:
    AllocationCounter();
    /// Allocations since construction.
    std::size_t count() const;

private:
    std::size_t start_;
};

}  // namespace testsupport
