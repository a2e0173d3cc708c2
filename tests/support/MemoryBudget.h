#pragma once

#include <cstddef>

namespace kel::test
{

/// Makes memory run out for real, within one test program: while it lives, the global allocation operators
/// refuse (throwing operators with `std::bad_alloc`, the others with null) every block that would take the bytes
/// allocated since its start, less those freed, past `limit`. Blocks come from `malloc` as before, so the
/// sanitizers see each one. The operators are defined in AllocationCounter.cpp, which a test program that uses
/// this links in.
class MemoryBudget
{
public:
    explicit MemoryBudget(std::size_t limit);
    /// The same, and the `single`-th block asked for from the start (counted from 1) is refused whatever its
    /// size: a run over every `single` finds each place where a load may run out.
    MemoryBudget(std::size_t limit, std::size_t single);
    ~MemoryBudget();
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    /// Refuses nothing from now on; the counts go on.
    void lift();
    /// The bytes allocated since the start, less those freed (negative when more was freed).
    std::ptrdiff_t inUse() const;
    /// The most that `inUse` was.
    std::ptrdiff_t peak() const;
    /// How many blocks were refused.
    std::size_t refusals() const;
};

} // namespace kel::test
