#pragma once

#include <cstddef>

namespace kel::test
{

/// Counts the calls of the global allocation operators made while it lives. The replacement operators are
/// defined in AllocationCounter.cpp, which a test program that uses this links in.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    /// The allocations so far.
    std::size_t count() const;

private:
    std::size_t start_;
};

} // namespace kel::test
