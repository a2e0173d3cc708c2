#pragma once

#include "kel/core/RefPtr.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kel::core
{

/// Loaders, writers or factories of one kind, asked newest first: what is added later takes precedence
/// over what was there. Holds a reference on each.
///
/// An entry that is asked may add more entries: a walk goes on with the entries older than the one it is
/// at, and those added during it are asked from the next walk on.
template <class T>
class Registry
{
    using entries = std::vector<RefPtr<T>>;

public:
    /// Walks the entries newest first by their position, so that entries added meanwhile move nothing.
    class iterator
    {
    public:
        iterator(const entries& list, size_t remaining) : list_(&list), remaining_(remaining) {}
        T* operator*() const { return (*list_)[remaining_ - 1].get(); }
        iterator& operator++()
        {
            // Cleared meanwhile: the walk ends.
            remaining_ = std::min(remaining_ - 1, list_->size());
            return *this;
        }
        bool operator==(const iterator& other) const { return remaining_ == other.remaining_; }

    private:
        const entries* list_;
        size_t remaining_;
    };

    /// Adds `item` (null is ignored) in front of all earlier ones; the same item may be added twice.
    void add(T* item)
    {
        if (item)
            entries_.push_back(RefPtr<T>(item));
    }

    u32 count() const { return u32(entries_.size()); }
    /// The item added as the `index`-th, 0 the oldest; null at or past `count()`.
    T* get(u32 index) const { return index < entries_.size() ? entries_[index].get() : nullptr; }

    /// The newest item for which `accepts(item)` holds, or null.
    template <class Predicate>
    T* findNewest(Predicate accepts) const
    {
        for (T* item : *this)
            if (accepts(item))
                return item;
        return nullptr;
    }

    /// Drops every item.
    void clear() { entries_.clear(); }

    /// Walks the items newest first.
    iterator begin() const { return iterator(entries_, entries_.size()); }
    iterator end() const { return iterator(entries_, 0); }

private:
    entries entries_;
};

} // namespace kel::core
