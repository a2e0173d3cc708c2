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

/// The loader of LightWave objects (extension "lwo") in the LWOB, LWLO and LWO2 layouts: one buffer per
/// surface with the surface's colours, sides and textures, texture coordinates from the object's maps or a
/// planar mapping, and flat normals. The polygons of every layer are kept.
class CLWOMeshLoader final : public IMeshLoader
{
public:
    /// Neither is held: `manager` gives the video driver and the mesh tools, the file system finds textures.
    CLWOMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A mesh of type 5; null when the file is no LightWave object. A damaged chunk ends the walk, keeping
    /// what was complete before it.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink manager_;
    io::IFileSystem* fileSystem_;
};

} // namespace kel::scene
