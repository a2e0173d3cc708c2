/*
 * Replaces the global allocation operators with versions over `malloc` and `free` that keep a
 * running total of allocations and the state of a memory budget. A `new` passes `fits`, which may
 * refuse it, and then `counted`, which charges the block; a `delete` passes `release`, which takes
 * the charge off. The state is shared by the whole process, so only one `MemoryBudget` can be live
 * at a time, while `AllocationCounter` objects may overlap.
 */
#include "AllocationCounter.h"
#include "MemoryBudget.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{
std::size_t allocations = 0;

/// The state of the live `MemoryBudget`, if any.
struct
{
    bool active = false;
    std::size_t limit = 0;
    // Signed, because blocks older than the budget may be freed under it: freeing 64 usable bytes
    // first takes `inUse` to -64.
    std::ptrdiff_t inUse = 0, peak = 0;
    std::size_t refusals = 0;
    std::size_t asked = 0, single = 0;
} budget;

/// False when the budget refuses a block of `size` bytes.
bool fits(std::size_t size)
{
    if (!budget.active)
        return true;
    // Requests are numbered from 1, so a `single` of 3 refuses the third and a `single` of 0
    // refuses none.
    if (++budget.asked == budget.single)
    {
        ++budget.refusals;
        return false;
    }
    const std::ptrdiff_t room = std::ptrdiff_t(budget.limit) - budget.inUse;
    // Blocks are charged by usable size, which can exceed the size asked for, so `inUse` can pass
    // the limit. Negative room has to be ruled out before the unsigned cast.
    if (room >= 0 && size <= std::size_t(room))
        return true;
    ++budget.refusals;
    return false;
}

void* counted(void* memory)
{
    if (memory && budget.active)
    {
        budget.inUse += std::ptrdiff_t(malloc_usable_size(memory));
        if (budget.inUse > budget.peak)
            budget.peak = budget.inUse;
    }
    return memory;
}

void release(void* memory)
{
    if (memory && budget.active)
        budget.inUse -= std::ptrdiff_t(malloc_usable_size(memory));
    std::free(memory);
}

// Reports a refusal as null and leaves `allocations` as it is.
void* allocateQuietly(std::size_t size) noexcept
{
    return fits(size) ? counted(std::malloc(size ? size : 1)) : nullptr;
}

void* allocate(std::size_t size)
{
    ++allocations;
    if (!fits(size))
        throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1))
        return counted(memory);
    // The budget had room, so `malloc` itself failed. Aborting keeps that apart from a refusal,
    // which throws.
    std::abort();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    ++allocations;
    const std::size_t a = static_cast<std::size_t>(alignment);
    if (!fits(size))
        throw std::bad_alloc();
    // The size is rounded up to a multiple of the alignment: 20 bytes at 16 become 32.
    if (void* memory = std::aligned_alloc(a, (size + a - 1) / a * a))
        return counted(memory);
    std::abort();
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateQuietly(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateQuietly(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }

namespace kel::test
{

// Only the total at the start is stored, so counters do not disturb each other.
AllocationCounter::AllocationCounter() : start_(allocations) {}
AllocationCounter::~AllocationCounter() = default;
std::size_t AllocationCounter::count() const { return allocations - start_; }

} // namespace kel::test

namespace kel::test
{

MemoryBudget::MemoryBudget(std::size_t limit) : MemoryBudget(limit, 0) {}
MemoryBudget::MemoryBudget(std::size_t limit, std::size_t single)
{
    budget = {};
    budget.limit = limit;
    budget.single = single;
    budget.active = true;
}
MemoryBudget::~MemoryBudget() { budget.active = false; }
void MemoryBudget::lift()
{
    // A quarter of the unsigned range still fits `ptrdiff_t`, with space left to subtract a
    // negative `inUse`.
    budget.limit = std::size_t(-1) / 4;
    budget.single = 0;
}
std::ptrdiff_t MemoryBudget::inUse() const { return budget.inUse; }
std::ptrdiff_t MemoryBudget::peak() const { return budget.peak; }
std::size_t MemoryBudget::refusals() const { return budget.refusals; }

} // namespace kel::test
