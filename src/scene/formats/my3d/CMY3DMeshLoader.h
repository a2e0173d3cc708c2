#pragma once

#include "kel/core/ByteReader.h"
#include "kel/core/RefPtr.h"
#include "kel/core/SColor.h"
#include "kel/core/array.h"
#include "kel/core/map.h"
#include "kel/core/string.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/video/EMaterialType.h"

#include "kel/scene/CSceneManagerLink.h"
#include <vector>

namespace kel
{
namespace io
{
class IFileSystem;
} // namespace io
namespace video
{
class ITexture;
} // namespace video
namespace scene
{

class ISceneManager;
class ISceneNode;

/// A material record as the file holds it.
struct SMy3DMaterialHeader
{
    /// The prefixes "AlphaChannel-" and "SphereMap-" choose a material type.
    core::stringc name;
    /// The key by which meshes name the material.
    s32 index = 0;
    video::SColor ambient, diffuse, emissive, specular;
    /// 0 is opaque.
    f32 transparency = 0;
    u32 textureCount = 0;
};

struct SMy3DMaterialEntry
{
    SMy3DMaterialHeader header;
    core::stringc Texture1FileName;
    core::stringc Texture2FileName;
    /// Owned by the driver.
    video::ITexture* Texture1 = nullptr;
    /// A lightmap or a second texture; owned by the driver.
    video::ITexture* Texture2 = nullptr;
    video::EMaterialType MaterialType = video::MATERIAL_SOLID;
};

struct SMy3DMeshBufferEntry
{
    s32 materialIndex = 0;
    RefPtr<CMeshBuffer<video::SVertexTwoCoords>> buffer;
};

/// The loader of lightmapped scenes in "my3d" files: one buffer of two-coordinate vertices per material index
/// (more when the faces pass the driver's primitive limit or 16-bit indices), lightmaps from files or from
/// images embedded in the file.
///
/// Scene-manager parameter "MY3D_TexturePath": text put in front of lightmap and second texture names
/// (main textures always come from the file's directory).
class CMY3DMeshLoader final : public IMeshLoader
{
public:
    /// Holds the file system by a reference, the scene manager by none.
    CMY3DMeshLoader(ISceneManager* sceneManager, io::IFileSystem* fileSystem);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A one-frame `CFrameListMesh`, or null with a logged reason; a file that lacks only its end mark loads
    /// with a warning.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

    /// The first material of the last file with that index, or null.
    SMy3DMaterialEntry* findMaterialEntry(s32 index);
    /// The newest buffer of the last file for that material index, or null.
    CMeshBuffer<video::SVertexTwoCoords>* findMeshBuffer(s32 materialIndex);
    /// Always empty: the format builds no scene nodes.
    const core::array<ISceneNode*>& getNodeList() const { return nodeList_; }

    /// Reads an embedded image at the cursor (at its chunk id 0x2501) into a driver texture named
    /// "My3D.Lightmap.<n>", n counting every embedded image of the process from 1. Null after a logged error.
    video::ITexture* readEmbeddedTexture(core::ByteReader& in);

private:
    bool readMaterial(core::ByteReader& in, u16& id, const core::stringc& directory, const core::stringc& base);
    bool readMesh(core::ByteReader& in);

    CSceneManagerLink sceneManager_;
    RefPtr<io::IFileSystem> fileSystem_;
    std::vector<SMy3DMaterialEntry> materials_;
    std::vector<SMy3DMeshBufferEntry> meshBuffers_;
    core::array<ISceneNode*> nodeList_;
    core::map<s32, u32> materialByIndex_;
    core::map<s32, u32> newestBufferByIndex_;
};

} // namespace scene
} // namespace kel
