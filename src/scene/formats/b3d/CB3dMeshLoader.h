#pragma once

#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMeshLoader.h"

namespace kel::scene
{

class ISceneManager;

/// The loader of B3D files (extension "b3d"): a tree of chunks whose nodes become joints, whose meshes become
/// skinned-mesh buffers (one per triangle list, and a further one with the same material for every 65536
/// vertices), with bone weights, compressed key frames and brush materials. Coordinates are taken as stored.
///
/// Textures are found through the scene manager's parameters "B3D_TexturePath" (a directory searched first)
/// and "B3D_IgnoreMipmapFlag" (keep the driver's mip-map setting instead of the file's).
class CB3dMeshLoader final : public IMeshLoader
{
public:
    /// The scene manager is borrowed; it gives the driver, the file system and the parameters.
    explicit CB3dMeshLoader(ISceneManager* manager) : manager_(manager) {}

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A finalized skinned mesh, or null with the reason logged as an error.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink manager_;
};

} // namespace kel::scene
