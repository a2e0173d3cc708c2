#pragma once

#include "kel/core/types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace kel::core
{

/// The allocator of every engine container: raw storage from the global allocation operator, no state, no
/// pooling. It never constructs or destroys elements; the containers do.
template <class T>
struct kelAllocator
{
    using value_type = T;

    kelAllocator() = default;
    template <class U>
    constexpr kelAllocator(const kelAllocator<U>&) noexcept
    {
    }

    /// Uninitialised room for `count` elements. A count beyond `max_size` can never be met and ends the
    /// program, as exhausted memory does.
    [[nodiscard]] static T* allocate(size_t count)
    {
        if (count > max_size())
            std::abort();
        // T may itself be a pointer, which the size check takes for a slip.
        return static_cast<T*>(::operator new(count * sizeof(T))); // NOLINT(bugprone-sizeof-expression)
    }
    /// The most elements a container may ask for: as for the standard allocator, so that a request can never
    /// exceed the largest object (GCC checks this at -O3).
    static constexpr size_t max_size() noexcept
    {
        return size_t(PTRDIFF_MAX) / sizeof(T); // NOLINT(bugprone-sizeof-expression): T may be a pointer
    }
    /// Returns room obtained from `allocate` for the same count; null is ignored.
    static void deallocate(T* storage, size_t) noexcept { ::operator delete(storage); }

    template <class U>
    friend constexpr bool operator==(const kelAllocator&, const kelAllocator<U>&) noexcept
    {
        return true;
    }
};

} // namespace kel::core
