#pragma once

#include "kel/core/kelAllocator.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace kel::core
{

/// How an array grows when an insertion finds it full.
enum EGrowthRule : u8
{
    /// To exactly one more element.
    GROWTH_EXACT = 0,
    /// By 5 while at most 4 are allocated, by the element count below 500, else by a quarter of it.
    GROWTH_DOUBLING = 1,
};

/// Sorts `count` elements ascending by `less` with the engine's heap sort (not stable: equal elements end
/// in the order this procedure gives, which some callers rely on).
template <class T, class Less = std::less<>>
void heapsort(T* elements, u32 count, Less less = {})
{
    // Positions are 1-based: position p holds elements[p - 1].
    auto sink = [&](u32 p, u32 bound)
    {
        while (2 * p < bound)
        {
            u32 c = 2 * p;
            if (c + 1 < bound && less(elements[c - 1], elements[c]))
                ++c;
            if (!less(elements[p - 1], elements[c - 1]))
                return;
            std::swap(elements[p - 1], elements[c - 1]);
            p = c;
        }
    };
    if (count < 2)
        return;
    for (u32 i = (count - 1) / 2 + 1; i-- > 0;)
        sink(i + 1, count + 1);
    for (u32 i = count - 1; i > 0; --i)
    {
        std::swap(elements[0], elements[i]);
        sink(1, i + 1);
    }
}

/// The engine's growable sequence: contiguous, with a public capacity that follows its `EGrowthRule`.
///
/// Elements are held by value; an array of pointers does not own what they point at. Indices are not checked:
/// callers keep them below `size()` (at or below it for `insert`). The is-sorted flag is cleared by every
/// insertion and set by `sort`, `binarySearch` and `clear`. An element's copy may run out of memory: the operation
/// then leaves the array valid and keeps nothing that it took (moving an element must not throw).
template <class T>
class array
{
    static constexpr bool trivial = std::is_trivially_copyable_v<T>;

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    array() = default;
    /// An empty array with room for `capacity` elements.
    explicit array(u32 capacity) { reallocate(capacity); }
    array(std::initializer_list<T> values)
    {
        adoptCopies(values.begin(), u32(values.size()), u32(values.size()));
        sorted_ = used_ == 0; // as if pushed one by one
    }
    /// A copy keeps the other's capacity, growth rule and sorted flag.
    array(const array& other) : rule_(other.rule_), sorted_(other.sorted_)
    {
        adoptCopies(other.data_, other.used_, other.allocated_);
    }
    array(array&& other) noexcept { swap(other); }
    ~array() { clear(); }

    array& operator=(const array& other)
    {
        if (this == &other)
            return *this;
        clear();
        rule_ = other.rule_;
        adoptCopies(other.data_, other.used_, other.allocated_);
        sorted_ = other.sorted_;
        return *this;
    }
    array& operator=(array&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            swap(other);
        }
        return *this;
    }

    void swap(array& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(allocated_, other.allocated_);
        std::swap(used_, other.used_);
        std::swap(rule_, other.rule_);
        std::swap(sorted_, other.sorted_);
    }

    // Size and capacity.

    u32 size() const { return used_; }
    u32 capacity() const { return allocated_; }
    bool empty() const { return used_ == 0; }
    EGrowthRule growthRule() const { return rule_; }
    void setGrowthRule(EGrowthRule rule) { rule_ = rule; }

    /// Sets the capacity to exactly `count`, keeping the first min(size, count) elements. Nothing happens when
    /// `count` is the capacity, or when it is smaller and `canShrink` is false.
    void reallocate(u32 count, bool canShrink = true)
    {
        if (count == allocated_ || (!canShrink && count < allocated_))
            return;
        T* fresh = count ? allocate(count) : nullptr;
        const u32 kept = std::min(used_, count);
        relocate(data_, kept, fresh);
        std::destroy(data_ + kept, data_ + used_);
        release(data_, allocated_);
        data_ = fresh;
        allocated_ = count;
        used_ = kept;
    }

    /// Sets the number of elements; new ones are value-initialised (zero for plain types), dropped ones
    /// destroyed. Growing reallocates to exactly `count` and clears the sorted flag.
    void setSize(u32 count)
    {
        if (count > allocated_)
            reallocate(count);
        if (count > used_)
        {
            std::uninitialized_value_construct(data_ + used_, data_ + count);
            sorted_ = false;
        }
        else
            std::destroy(data_ + count, data_ + used_);
        used_ = count;
    }

    /// Destroys the elements and releases the buffer.
    void clear()
    {
        std::destroy(data_, data_ + used_);
        release(data_, allocated_);
        data_ = nullptr;
        allocated_ = used_ = 0;
        sorted_ = true;
    }

    // Access.

    T& operator[](u32 index) { return data_[index]; }
    const T& operator[](u32 index) const { return data_[index]; }
    /// The last element; the array must not be empty.
    T& getLast() { return data_[used_ - 1]; }
    const T& getLast() const { return data_[used_ - 1]; }
    /// The buffer, or null when nothing is allocated; valid until the next growth.
    T* pointer() { return data_; }
    const T* pointer() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + used_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + used_; }

    // Insertion and removal.

    void push_back(const T& element) { insert(element, used_); }
    void push_back(T&& element) { emplaceAt(used_, std::move(element)); }
    void push_front(const T& element) { insert(element, 0); }
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        emplaceAt(used_, std::forward<Args>(args)...);
        return data_[used_ - 1];
    }

    /// Inserts a copy of `element` at `index` (at most `size()`); `element` may lie in this array.
    void insert(const T& element, u32 index)
    {
        if (data_ && &element >= data_ && &element < data_ + used_)
            emplaceAt(index, T(element));
        else
            emplaceAt(index, element);
    }

    /// Removes `count` elements from `index` on, keeping the order of the rest; a run past the end is cut.
    void erase(u32 index, u32 count = 1)
    {
        if (index >= used_ || count == 0)
            return;
        count = std::min(count, used_ - index);
        std::move(data_ + index + count, data_ + used_, data_ + index);
        std::destroy(data_ + used_ - count, data_ + used_);
        used_ -= count;
    }

    /// Removes every element for which `predicate` holds, keeping the order of the rest. Returns the count.
    template <class Predicate>
    u32 eraseIf(Predicate predicate)
    {
        T* kept = std::remove_if(begin(), end(), predicate);
        const u32 removed = u32(end() - kept);
        erase(u32(kept - data_), removed);
        return removed;
    }

    // Order and search.

    bool isSorted() const { return sorted_; }
    /// Marks the contents as sorted or not; `sort` does nothing while they are marked sorted.
    void setSorted(bool sorted) { sorted_ = sorted; }

    /// Heap-sorts the elements unless they are marked sorted; marks them sorted.
    void sort()
    {
        if (!sorted_ && used_ > 1)
            heapsort(data_, used_);
        sorted_ = true;
    }

    /// Sorts first (so the array may be reordered), then returns the index of an element equal to `element`
    /// (neither less than the other), or -1.
    s32 binarySearch(const T& element)
    {
        sort();
        return binarySearch(element, 0, s32(used_) - 1);
    }

    /// Searches the sorted range [left, right] without sorting; -1 when no element there equals `element`.
    s32 binarySearch(const T& element, s32 left, s32 right) const
    {
        if (used_ == 0 || left > right)
            return -1;
        s32 m;
        do
        {
            m = (left + right) >> 1;
            if (element < data_[m])
                right = m - 1;
            else
                left = m + 1;
        } while ((element < data_[m] || data_[m] < element) && left <= right);
        return !(element < data_[m]) && !(data_[m] < element) ? m : -1;
    }

    /// The index of the first element equal to `element` (by ==), or -1.
    s32 linearSearch(const T& element) const
    {
        for (u32 i = 0; i < used_; ++i)
            if (data_[i] == element)
                return s32(i);
        return -1;
    }
    /// The index of the last element equal to `element` (by ==), or -1.
    s32 linearReverseSearch(const T& element) const
    {
        for (u32 i = used_; i-- > 0;)
            if (data_[i] == element)
                return s32(i);
        return -1;
    }

    bool operator==(const array& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    static T* allocate(u32 count) { return kelAllocator<T>::allocate(count); }
    static void release(T* buffer, u32 count) { kelAllocator<T>::deallocate(buffer, count); }
    /// Moves `count` elements into raw storage at `to` and destroys the sources, in one pass.
    static void relocate(T* from, u32 count, T* to)
    {
        if constexpr (trivial)
        {
            if (count)
                std::memcpy(static_cast<void*>(to), from, sizeof(T) * count); // NOLINT(bugprone-sizeof-expression)
        }
        else
            for (u32 i = 0; i < count; ++i)
            {
                std::construct_at(to + i, std::move(from[i]));
                std::destroy_at(from + i);
            }
    }

    /// A new buffer of `count` elements on which `fill` has run. When `fill` may throw and does, the buffer is
    /// released before the exception goes on, so that an element's copy that runs out keeps nothing.
    template <bool MayThrow, class Fill>
    static T* filledBuffer(u32 count, Fill fill)
    {
        T* fresh = allocate(count);
        if constexpr (MayThrow)
        {
            try
            {
                fill(fresh);
            }
            catch (...)
            {
                release(fresh, count);
                throw;
            }
        }
        else
            fill(fresh);
        return fresh;
    }

    /// Gives the array, which holds no buffer, one of `capacity` elements holding copies of the `count` at
    /// `from` (none for a capacity of 0). A copy that runs out leaves the array as it was.
    void adoptCopies(const T* from, u32 count, u32 capacity)
    {
        if (capacity == 0)
            return;
        data_ = filledBuffer<!std::is_nothrow_copy_constructible_v<T>>(
            capacity, [&](T* buffer) { std::uninitialized_copy_n(from, count, buffer); });
        allocated_ = capacity;
        used_ = count;
    }

    u32 grownCapacity() const
    {
        if (rule_ != GROWTH_DOUBLING)
            return used_ + 1;
        const u32 extra = allocated_ <= 4 ? 5 : (allocated_ < 500 ? used_ : used_ / 4);
        return used_ + 1 + extra;
    }

    /// Constructs a new element at `index` from `args`, which must not refer into this array.
    template <class... Args>
    void emplaceAt(u32 index, Args&&... args)
    {
        if (used_ == allocated_)
        {
            // Grow by hand so that the elements move only once.
            const u32 count = grownCapacity();
            T* fresh = filledBuffer<!std::is_nothrow_constructible_v<T, Args&&...>>(
                count, [&](T* buffer) { std::construct_at(buffer + index, std::forward<Args>(args)...); });
            relocate(data_, index, fresh);
            relocate(data_ + index, used_ - index, fresh + index + 1);
            release(data_, allocated_);
            data_ = fresh;
            allocated_ = count;
        }
        else if (index == used_)
            std::construct_at(data_ + used_, std::forward<Args>(args)...);
        else
        {
            T value(std::forward<Args>(args)...);
            std::construct_at(data_ + used_, std::move(data_[used_ - 1]));
            std::move_backward(data_ + index, data_ + used_ - 1, data_ + used_);
            data_[index] = std::move(value);
        }
        ++used_;
        sorted_ = false;
    }

    T* data_ = nullptr;
    u32 allocated_ = 0;
    u32 used_ = 0;
    EGrowthRule rule_ = GROWTH_DOUBLING;
    bool sorted_ = true;
};

} // namespace kel::core
