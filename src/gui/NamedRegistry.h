#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/SNamedPath.h"

#include <map>

namespace kel::gui
{

/// Objects kept by their internal name (`io::SNamedPath`) in byte order, each held.
template <class T>
class NamedRegistry
{
public:
    /// The object registered under the name, or null.
    T* find(const io::path& name) const
    {
        const auto found = entries_.find(io::SNamedPath::makeInternalName(name));
        return found == entries_.end() ? nullptr : found->second.get();
    }
    /// Registers `object` (held) unless the name is taken; false then.
    bool add(const io::path& name, T* object)
    {
        return entries_.try_emplace(io::SNamedPath::makeInternalName(name), object).second;
    }
    /// Unregisters the first entry that holds `object`; false when none does.
    bool remove(const T* object)
    {
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
            if (entry->second.get() == object)
            {
                entries_.erase(entry);
                return true;
            }
        return false;
    }
    bool contains(const T* object) const
    {
        for (const auto& entry : entries_)
            if (entry.second.get() == object)
                return true;
        return false;
    }
    /// The object whose name sorts first, or null.
    T* first() const { return entries_.empty() ? nullptr : entries_.begin()->second.get(); }
    void clear() { entries_.clear(); }

private:
    std::map<io::path, RefPtr<T>> entries_;
};

} // namespace kel::gui
