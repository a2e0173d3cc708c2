#include "kel/io/CFileEntryList.h"

#include <algorithm>

namespace kel::io
{

namespace
{

const path emptyPath;

// Directories first, then the names byte by byte with ASCII letters lowered, a prefix before what it begins.
bool entryLess(const SFileListEntry& a, const SFileListEntry& b)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    return a.fullName.lessIgnoreCase(b.fullName);
}

bool entryEqual(const SFileListEntry& a, const SFileListEntry& b)
{
    return a.isDirectory == b.isDirectory && a.fullName.equalsIgnoreCase(b.fullName);
}

} // namespace

CFileEntryList::CFileEntryList(const path& listPath, bool ignoreCase, bool ignorePaths)
    : ignorePaths_(ignorePaths),
      ignoreCase_(ignoreCase),
      basePath_(listPath)
{
    basePath_.replace('\\', '/');
}

// The one form of a name, for storing it and for looking it up: '/' as separator; a final '/' removed, making
// a directory; lower case when ignoring case; only the last component when ignoring paths. Without ignoring
// paths a '/' that is the first and only separator stays part of the name.
SFileListEntry CFileEntryList::normalise(const path& text, bool isDirectory) const
{
    SFileListEntry entry = normaliseKey(text, isDirectory);
    const s32 slash = entry.fullName.findLast('/');
    entry.name = path(entry.fullName.view().substr(slash > 0 ? u32(slash) + 1 : 0));
    return entry;
}

// The full name and the directory flag alone: all that a look-up compares.
SFileListEntry CFileEntryList::normaliseKey(const path& text, bool isDirectory) const
{
    SFileListEntry entry;
    path name = text;
    name.replace('\\', '/');
    if (!name.empty() && name.lastChar() == '/')
    {
        name.erase(name.size() - 1);
        isDirectory = true;
    }
    if (ignoreCase_)
        name.toLower();
    if (const s32 slash = name.findLast('/'); ignorePaths_ && slash >= 0)
        name = path(name.view().substr(u32(slash) + 1));
    entry.fullName = std::move(name);
    entry.isDirectory = isDirectory;
    return entry;
}

const path& CFileEntryList::getFileName(u32 index) const
{
    return index < entries_.size() ? entries_[index].name : emptyPath;
}

const path& CFileEntryList::getFullFileName(u32 index) const
{
    return index < entries_.size() ? entries_[index].fullName : emptyPath;
}

u32 CFileEntryList::addEntry(const path& fullPath, u32 offset, u32 size, bool isDirectory, u32 id)
{
    SFileListEntry entry = normalise(fullPath, isDirectory);
    entry.offset = offset;
    entry.size = size;
    entry.id = id != 0 ? id : entries_.size();
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

void CFileEntryList::sort()
{
    // Stable, so that among equal names the later entry stays later and `findFile` can prefer it.
    if (!entries_.isSorted())
        std::stable_sort(entries_.begin(), entries_.end(), entryLess);
    entries_.setSorted(true);
}

s32 CFileEntryList::findFile(const path& filename, bool isDirectory) const
{
    const SFileListEntry key = normaliseKey(filename, isDirectory);
    const SFileListEntry* const all = entries_.begin();
    u32 first = 0, last = entries_.size();
    if (entries_.isSorted() && last > 0)
    {
        first = u32(std::lower_bound(all, all + last, key, entryLess) - all);
        // The run of equal names is short, mostly empty: walked, not searched a second time.
        const u32 end = last;
        last = first;
        while (last < end && entryEqual(all[last], key))
            ++last;
    }
    // Equal names (letter case, ignored paths, an appended newer copy): the exact spelling, else the latest.
    s32 found = -1;
    for (u32 i = last; i-- > first;)
    {
        if (!entryEqual(all[i], key))
            continue;
        if (all[i].fullName == key.fullName)
            return s32(i);
        if (found < 0)
            found = s32(i);
    }
    return found;
}

} // namespace kel::io
