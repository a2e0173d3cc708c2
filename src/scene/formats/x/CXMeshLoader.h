#pragma once

#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMeshLoader.h"

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::scene
{

class ISceneManager;

/// The loader of .x files (extension "x"), text or binary, with 32- or 64-bit floats, uncompressed. Frames
/// become joints, meshes skinned buffers (one or more per material), skin weights joint weights and animation
/// keys joint keys; textures are asked of the scene manager's driver.
class CXMeshLoader final : public IMeshLoader
{
public:
    /// Neither is held: the scene manager holds this loader.
    CXMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem) : manager_(manager), fileSystem_(fileSystem) {}

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A finalized `CSkinnedMesh`, or null with a logged reason: for a header that is not that of an
    /// uncompressed .x file, and for a file whose reading failed before anything usable was read. A file that
    /// fails later gives what was complete before the failing object.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink manager_;
    io::IFileSystem* fileSystem_;
};

} // namespace kel::scene
