#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"

namespace kel::io
{
class IReadFile;
} // namespace kel::io

namespace kel::scene
{

class IAnimatedMesh;

/// A reader of one mesh file format, registered on the scene manager (`ISceneManager::addMeshLoader`).
class IMeshLoader : public virtual IReferenceCounted
{
public:
    /// Whether the file name has an extension this loader reads.
    virtual bool isLoadableExtension(const io::path& fileName) const = 0;
    /// The mesh read from the file, which stands at its start and stays the caller's; one reference for the
    /// caller, or null with a logged reason.
    virtual IAnimatedMesh* createMesh(io::IReadFile* file) = 0;
};

} // namespace kel::scene
