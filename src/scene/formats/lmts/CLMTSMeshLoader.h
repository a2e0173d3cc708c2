#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/string.h"
#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/IMeshLoader.h"

#include <vector>

namespace kel
{
namespace io
{
class IFileSystem;
} // namespace io
namespace video
{
class IVideoDriver;
} // namespace video
namespace scene
{

class CMesh;
class IMeshBuffer;

struct SLMTSFileHeader
{
    u32 id = 0;
    u32 headerSize = 0;
    u16 textureCount = 0;
    u16 subsetCount = 0;
    u32 triangleCount = 0;
    u16 subsetSize = 0;
    u16 vertexSize = 0;
};

struct SLMTSTextureRecord
{
    core::stringc fileName;
    /// Bit 0: the record is a light map.
    u16 flags = 0;
};

struct SLMTSSubsetRecord
{
    u32 firstTriangle = 0;
    u32 triangleCount = 0;
    /// Indices of texture records, counted from 0.
    u16 texture = 0;
    u16 lightMap = 0;
};

struct SLMTSVertexRecord
{
    core::vector3df position;
    core::vector2df texCoords;
    core::vector2df lightMapCoords;
};

/// The loader of lightmapped meshes in "lmts" files, of either byte order: one buffer of two-coordinate
/// vertices per subset (more when its triangles pass 16-bit indices), three vertices of its own per triangle.
///
/// Scene-manager parameter "LMTS_TexturePath": text put directly in front of every texture name.
class CLMTSMeshLoader final : public IMeshLoader
{
public:
    /// Holds the file system, the driver and the parameters by a reference, so that it works past its scene manager.
    CLMTSMeshLoader(io::IFileSystem* fileSystem, video::IVideoDriver* driver, io::IAttributes* parameters);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A one-frame `CFrameListMesh`, or null with a logged reason (a wrong block id, or a file that ends
    /// inside a record).
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    bool readFile(io::IReadFile& file);
    void buildMesh(CMesh& mesh);
    void loadTextures();

    RefPtr<io::IFileSystem> fileSystem_;
    RefPtr<video::IVideoDriver> driver_;
    RefPtr<io::IAttributes> parameters_;

    SLMTSFileHeader header_;
    std::vector<SLMTSTextureRecord> textures_;
    std::vector<SLMTSSubsetRecord> subsets_;
    std::vector<SLMTSVertexRecord> vertices_;
    // The buffers of each subset, in order, for the texture step.
    std::vector<std::vector<IMeshBuffer*>> subsetBuffers_;
};

} // namespace scene
} // namespace kel
