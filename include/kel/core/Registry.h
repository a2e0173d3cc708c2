#pragma once

#include "kel/core/RefPtr.h"

#include <iterator>
#include <vector>

namespace kel::core
{

/// Loaders, writers or factories of one kind, asked newest first: what is added later takes precedence
/// over what was there. Holds a reference on each.
template <class T>
class Registry
{
    using entries = std::vector<RefPtr<T>>;

public:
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
    typename entries::const_reverse_iterator begin() const { return entries_.rbegin(); }
    typename entries::const_reverse_iterator end() const { return entries_.rend(); }

private:
    entries entries_;
};

} // namespace kel::core
