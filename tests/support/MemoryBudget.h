#pragma once

#include <cstddef>
#include <new>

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

/// What a call did with one allocation refused: its answer (the default one when memory running out reached the
/// caller), whether it threw `std::bad_alloc`, how many blocks were refused and the bytes it kept.
template <class T>
struct SRefusedRun
{
    T answer{};
    bool threw = false;
    std::size_t refusals = 0;
    std::ptrdiff_t inUse = 0;
};

/// Runs `call` with its `single`-th allocation refused, catching `std::bad_alloc`; `tidy` runs after it, still
/// within the budget, to free what the run left that is no fault of the call (log lines, say).
template <class Call, class Tidy>
auto runRefusing(std::size_t single, Call call, Tidy tidy)
{
    SRefusedRun<decltype(call())> run;
    MemoryBudget budget(std::size_t(1) << 30, single);
    try
    {
        run.answer = call();
    }
    catch (const std::bad_alloc&)
    {
        run.threw = true;
    }
    tidy();
    budget.lift();
    run.refusals = budget.refusals();
    run.inUse = budget.inUse();
    return run;
}

template <class Call>
auto runRefusing(std::size_t single, Call call)
{
    return runRefusing(single, call, [] {});
}

} // namespace kel::test
