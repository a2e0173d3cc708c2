#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/io/SNamedPath.h"

namespace kel::scene
{

class IAnimatedMesh;
class IMesh;

/// The name of a cache entry: as given, and in the internal form by which entries are ordered and found
/// (backslashes as slashes, ASCII capitals as small letters).
using SCacheName = io::SNamedPath;

/// The scene manager's table of loaded and generated meshes by name, so that a file requested twice is read
/// once. The cache holds one reference on each mesh; what it hands out carries none.
///
/// Operations that take an `IMesh` accept the animated mesh itself or the static mesh of its frame 0.
/// Indices are not stable: a look-up by name may reorder the entries. Several entries may share a name.
/// The calls that take a name, and `clearUnusedMeshes`, may throw `std::bad_alloc` when memory runs out; the
/// entries are then as they were.
class IMeshCache : public virtual IReferenceCounted
{
public:
    /// Adds an entry; an entry of the same name may exist already. A null mesh is ignored.
    virtual void addMesh(const io::path& name, IAnimatedMesh* mesh) = 0;
    /// Drops the first entry of that mesh, which may destroy it.
    virtual void removeMesh(const IMesh* mesh) = 0;
    virtual u32 getMeshCount() const = 0;
    /// The index of the mesh's first entry, or -1.
    virtual s32 getMeshIndex(const IMesh* mesh) const = 0;
    /// The mesh at `index`, or null past the count.
    virtual IAnimatedMesh* getMeshByIndex(u32 index) = 0;
    /// A mesh stored under that name (compared in the internal form), or null.
    virtual IAnimatedMesh* getMeshByName(const io::path& name) = 0;
    /// The name of the entry at `index`, or the empty name past the count. Valid until the entry changes.
    virtual const SCacheName& getMeshName(u32 index) const = 0;
    /// The name of the mesh's first entry, or the empty name.
    virtual const SCacheName& getMeshName(const IMesh* mesh) const = 0;
    /// Renames the entry at `index`; false past the count.
    virtual bool renameMesh(u32 index, const io::path& name) = 0;
    /// Renames the mesh's first entry; false when there is none.
    virtual bool renameMesh(const IMesh* mesh, const io::path& name) = 0;
    virtual bool isMeshLoaded(const io::path& name) = 0;
    /// Drops every mesh.
    virtual void clear() = 0;
    /// Drops the meshes that nothing but the cache uses (for a frame 0 held elsewhere the mesh counts as used).
    virtual void clearUnusedMeshes() = 0;
};

} // namespace kel::scene
