#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IMeshCache.h"

#include <vector>

namespace kel::scene
{

/// The mesh cache: entries in an array kept sorted by internal name up to a point; what was appended behind
/// that point is sorted and merged in at the next look-up by name.
class CMeshCache final : public IMeshCache
{
public:
    void addMesh(const io::path& name, IAnimatedMesh* mesh) override;
    void removeMesh(const IMesh* mesh) override;
    u32 getMeshCount() const override { return u32(entries_.size()); }
    s32 getMeshIndex(const IMesh* mesh) const override { return find(mesh); }
    IAnimatedMesh* getMeshByIndex(u32 index) override;
    IAnimatedMesh* getMeshByName(const io::path& name) override;
    const SCacheName& getMeshName(u32 index) const override;
    const SCacheName& getMeshName(const IMesh* mesh) const override;
    bool renameMesh(u32 index, const io::path& name) override;
    bool renameMesh(const IMesh* mesh, const io::path& name) override;
    bool isMeshLoaded(const io::path& name) override { return getMeshByName(name) != nullptr; }
    void clear() override;
    void clearUnusedMeshes() override;

private:
    struct Entry
    {
        SCacheName name;
        RefPtr<IAnimatedMesh> mesh;
    };

    /// The first entry of the mesh, or of which the mesh is frame 0; -1 when there is none.
    s32 find(const IMesh* mesh) const;
    /// Sorts the entries behind `sorted_` and merges them into the sorted front.
    void sort();

    std::vector<Entry> entries_;
    /// The entries before this index are in order of their internal names.
    size_t sorted_ = 0;
};

} // namespace kel::scene
