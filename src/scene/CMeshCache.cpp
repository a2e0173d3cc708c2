#include "scene/CMeshCache.h"

#include <algorithm>

namespace kel::scene
{

namespace
{

const SCacheName emptyName;

IMesh* frameZero(IAnimatedMesh* mesh) { return mesh->getMesh(0, 255, -1, -1); }

template <class Entry>
bool byName(const Entry& a, const Entry& b)
{
    return a.name < b.name;
}

} // namespace

void CMeshCache::addMesh(const io::path& name, IAnimatedMesh* mesh)
{
    if (mesh)
        entries_.push_back(Entry{SCacheName(name), RefPtr<IAnimatedMesh>(mesh)});
}

s32 CMeshCache::find(const IMesh* mesh) const
{
    if (!mesh)
        return -1;
    // The entries themselves first: asking for frame 0 may pose an animated mesh anew.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (static_cast<const IMesh*>(entries_[i].mesh.get()) == mesh)
            return s32(i);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (frameZero(entries_[i].mesh.get()) == mesh)
            return s32(i);
    return -1;
}

void CMeshCache::removeMesh(const IMesh* mesh)
{
    const s32 index = find(mesh);
    if (index < 0)
        return;
    if (size_t(index) < sorted_)
        --sorted_;
    Entry removed = std::move(entries_[size_t(index)]);
    entries_.erase(entries_.begin() + index);
}

IAnimatedMesh* CMeshCache::getMeshByIndex(u32 index)
{
    return index < entries_.size() ? entries_[index].mesh.get() : nullptr;
}

void CMeshCache::sort()
{
    if (sorted_ == entries_.size())
        return;
    const auto middle = entries_.begin() + std::ptrdiff_t(sorted_);
    std::stable_sort(middle, entries_.end(), byName<Entry>);
    std::inplace_merge(entries_.begin(), middle, entries_.end(), byName<Entry>);
    sorted_ = entries_.size();
}

IAnimatedMesh* CMeshCache::getMeshByName(const io::path& name)
{
    sort();
    const SCacheName key(name);
    const auto found =
        std::lower_bound(entries_.begin(), entries_.end(), key,
                         [](const Entry& entry, const SCacheName& wanted) { return entry.name < wanted; });
    if (found == entries_.end() || key < found->name)
        return nullptr;
    return found->mesh.get();
}

const SCacheName& CMeshCache::getMeshName(u32 index) const
{
    return index < entries_.size() ? entries_[index].name : emptyName;
}

const SCacheName& CMeshCache::getMeshName(const IMesh* mesh) const
{
    const s32 index = find(mesh);
    return index < 0 ? emptyName : entries_[size_t(index)].name;
}

bool CMeshCache::renameMesh(u32 index, const io::path& name)
{
    if (index >= entries_.size())
        return false;
    entries_[index].name.setPath(name);
    // The entry leaves the ordered front; the sort puts it back where its new name belongs.
    if (index < sorted_)
    {
        std::rotate(entries_.begin() + index, entries_.begin() + index + 1, entries_.end());
        --sorted_;
    }
    sort();
    return true;
}

bool CMeshCache::renameMesh(const IMesh* mesh, const io::path& name)
{
    const s32 index = find(mesh);
    return index >= 0 && renameMesh(u32(index), name);
}

void CMeshCache::clear()
{
    std::vector<Entry> dropped;
    dropped.swap(entries_);
    sorted_ = 0;
}

void CMeshCache::clearUnusedMeshes()
{
    // Unused: the cache holds the only reference, and no one else holds its frame 0 either (a static mesh
    // node keeps the frame, not the animated mesh).
    auto unused = [](const Entry& entry)
    {
        if (entry.mesh->getReferenceCount() != 1)
            return false;
        const IMesh* frame = frameZero(entry.mesh.get());
        return !frame || frame == entry.mesh.get() || frame->getReferenceCount() <= 1;
    };
    // Every entry is judged before any moves, and the moving allocates nothing, so that memory running out
    // leaves the entries as they were; those kept move forward over the dropped ones, in order.
    std::vector<bool> drop(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        drop[i] = unused(entries_[i]);
    size_t keptCount = 0, keptSorted = 0;
    for (size_t i = 0; i < entries_.size(); ++i)
    {
        if (drop[i])
            continue;
        if (i < sorted_)
            ++keptSorted;
        if (keptCount != i)
            std::swap(entries_[keptCount], entries_[i]);
        ++keptCount;
    }
    entries_.erase(entries_.begin() + std::ptrdiff_t(keptCount), entries_.end());
    sorted_ = keptSorted;
}

} // namespace kel::scene
