#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/string.h"

#include <map>
#include <string>

namespace kel::gui
{

/// The name under which fonts and sprite banks are registered: '\' becomes '/' and A to Z lower case; other
/// bytes stay.
inline std::string normalisedName(const io::path& name)
{
    std::string result(name.chars(), name.size());
    for (char& c : result)
    {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return result;
}

/// Objects kept by normalised name in byte order, each held.
template <class T>
class NamedRegistry
{
public:
    /// The object registered under the name, or null.
    T* find(const io::path& name) const
    {
        const auto found = entries_.find(normalisedName(name));
        return found == entries_.end() ? nullptr : found->second.get();
    }
    /// Registers `object` (held) unless the name is taken; false then.
    bool add(const io::path& name, T* object) { return entries_.try_emplace(normalisedName(name), object).second; }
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
    std::map<std::string, RefPtr<T>> entries_;
};

} // namespace kel::gui
