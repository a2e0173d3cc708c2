#pragma once

#include "kel/core/types.h"

#include <cstddef>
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

    /// Uninitialised room for `count` elements.
    [[nodiscard]] static T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }
    /// Returns room obtained from `allocate` for the same count; null is ignored.
    static void deallocate(T* storage, size_t) noexcept { ::operator delete(storage); }

    template <class U>
    friend constexpr bool operator==(const kelAllocator&, const kelAllocator<U>&) noexcept
    {
        return true;
    }
};

} // namespace kel::core
