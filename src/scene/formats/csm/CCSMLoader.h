#pragma once

#include "kel/core/array.h"
#include "kel/core/string.h"
#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"
#include "kel/scene/IMeshLoader.h"

#include "kel/scene/CSceneManagerLink.h"
#include <vector>

namespace kel
{
namespace io
{
class IFileSystem;
class IReadFile;
} // namespace io
namespace scene
{

class CMesh;
class ISceneManager;

/// One light map of a level: its size and its pixels as 0xAARRGGBB words in the machine's byte order.
struct SCSMLightMap
{
    s32 width = 0;
    s32 height = 0;
    std::vector<u32> pixels;
};

struct SCSMVertex
{
    core::vector3df position;
    core::vector3df normal;
    s32 color[3] = {};
    core::vector2df texCoords;
    core::vector2df lightMapCoords;
};

/// Three corners, indices into the surface's vertex list.
struct SCSMTriangle
{
    s32 a = 0, b = 0, c = 0;
};

struct SCSMSurface
{
    /// Forward slashes only.
    core::stringc textureName;
    /// 0: none; n: the n-th light map of the level, counted from 1.
    s32 lightMap = 0;
    std::vector<SCSMVertex> vertices;
    std::vector<SCSMTriangle> triangles;
};

struct SCSMMesh
{
    std::vector<SCSMSurface> surfaces;
};

/// What a level file holds that shapes the mesh; records that play no part are only skipped.
struct SCSMLevel
{
    s32 version = 0;
    std::vector<SCSMLightMap> lightMaps;
    std::vector<SCSMMesh> meshes;

    void clear() { *this = SCSMLevel(); }
};

/// The loader of lightmapped levels in "csm" files: one buffer of two-coordinate vertices per surface, the
/// light maps becoming driver textures named after the file ("maps/hall.csmLMAP_1" and so on).
///
/// Scene-manager parameter "CSM_TexturePath": directory tried first for surface textures.
class CCSMLoader final : public IMeshLoader
{
public:
    /// Neither pointer is held by a reference.
    CCSMLoader(ISceneManager* sceneManager, io::IFileSystem* fileSystem);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A one-frame `CFrameListMesh`, or null for a null file or one that ends, or holds an impossible count,
    /// before its meshes are complete (logged). The closing records may be missing.
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

    /// Clears `level` and fills it from the file; false with a logged reason when the file is damaged.
    bool readLevel(io::IReadFile* file, SCSMLevel& level);
    /// A new mesh with one reference for the caller, built from `level`; textures come from the driver.
    CMesh* buildMesh(const SCSMLevel& level, const io::path& texturePath, const io::path& fileName);

private:
    CSceneManagerLink sceneManager_;
    io::IFileSystem* fileSystem_;
};

} // namespace scene
} // namespace kel
