#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMeshLoader.h"

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::scene
{

class ISceneManager;

/// The loader of 3D Studio meshes (extension "3ds"): objects with their vertices, faces, texture coordinates
/// and material groups, and materials with colours, transparency and texture, opacity, reflection and bump
/// maps. One buffer per material; flat normals; the keyframer is not read.
class C3DSMeshLoader final : public IMeshLoader
{
public:
    /// `manager` (not held) gives the video driver and the mesh tools; the file system finds the map files.
    C3DSMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A mesh of type 5, null only when the file does not start with a main chunk. Damaged chunks end their
    /// walk; what was complete before them is kept.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink manager_;
    RefPtr<io::IFileSystem> fileSystem_;
};

} // namespace kel::scene
