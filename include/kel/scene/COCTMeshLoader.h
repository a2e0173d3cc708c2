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
class ISceneNode;

/// The loader of OCT levels (extension "oct"): polygons with a texture and a lightmap each, the lightmaps
/// stored in the file. The lightmaps become driver textures named after the file ("room.oct.lightmap.1" and
/// on). Applications can add the file's point lights to the scene with `loadLights`.
class COCTMeshLoader final : public IMeshLoader
{
public:
    /// `manager` (not held) gives the video driver and receives the lights; the file system is held. Once the
    /// manager is gone, loads fail and no lights are added.
    COCTMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem);
    ~COCTMeshLoader() override;

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A mesh of type 9 with one two-coordinate buffer per pair of texture and lightmap; null for a null file
    /// or one shorter than its counts say.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

    /// Adds one light scene node per light of the file under `parent` (null: the root), with the given radius
    /// and its colour times intensity times `intensityScale`. With `rewind` false the file must stand at its
    /// start. A file shorter than its counts adds nothing.
    void loadLights(io::IReadFile* file, ISceneNode* parent, f32 radius, f32 intensityScale, bool rewind);

private:
    CSceneManagerLink manager_;
    RefPtr<io::IFileSystem> fileSystem_;
};

} // namespace kel::scene
