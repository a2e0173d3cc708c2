#pragma once

#include "kel/core/array.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/quake3/SShader.h"

namespace kel::scene
{

namespace quake3
{

/// The load parameters of the level loader and of every level mesh. A file named "levelparameter.cfg", in any
/// folder, on disk, in an archive or in memory, is the raw image of this record: fourteen 32-bit integers in the
/// byte order of the running machine, then the 64 bytes of `scriptDir`, 120 bytes in all. Asking the scene
/// manager for it sets the parameters of the levels loaded afterwards and gives no mesh.
struct SLevelParameters
{
    /// Material type (`video::EMaterialType`) of faces that have a lightmap.
    s32 lightmapMaterialType = 5;
    /// Vertex colours have red, green and blue multiplied by this, limited to 255.
    s32 colorMultiplier = 4;
    s32 reserved1 = 256;
    /// Rows and columns of triangles per bezier sub-patch, 1 to 255.
    s32 tessellation = 8;
    /// Above 0 the loading steps log their durations; above 1 also their starts and details.
    s32 verbose = 0;
    /// Clock value in milliseconds at the start of the current timed step, written while loading.
    s32 startTime = 0;
    /// Clock value in milliseconds at its end.
    s32 endTime = 0;
    /// Exactly 1: faces of equal material share mesh buffers.
    s32 mergeBuffers = 1;
    /// Non-zero: untextured faces without shader go to the geometry part, and empty buffers (and, in the
    /// geometry part and the model meshes, untextured ones) are removed after building.
    s32 cleanMeshes = 1;
    /// Non-zero: every script of `scriptDir` is read when a level mesh is made; zero: six fixed scripts are read
    /// before each level file.
    s32 loadAllShaders = 0;
    /// Zero: the directory scan of `loadAllShaders` skips scripts whose name contains "sky.shader".
    s32 loadSkyShader = 0;
    s32 reserved2 = 1;
    s32 reserved3 = 0;
    /// Non-zero: the level file's directory and records are little-endian (the format's order) on every
    /// machine; zero: they are taken in the running machine's order.
    s32 swapLumps = 1;
    /// The shader script directory, zero-terminated.
    c8 scriptDir[64] = "scripts";
};

/// The parts of a level mesh, which are its frames.
enum EMeshPart : u32
{
    /// Faces without shader, with the static hardware-mapping hint.
    EMP_GEOMETRY = 0,
    /// Faces whose texture has a shader; the second material parameter of a buffer is its shader's index.
    EMP_SHADER = 1,
    /// Always empty.
    EMP_UNUSED = 2,
    /// Copies of the faces in a fog volume, with one shared fog material.
    EMP_FOG = 3,
    /// Faces without shader and texture, when the parameter `cleanMeshes` is zero.
    EMP_UNRESOLVED = 4,
    EMP_COUNT = 5,
};

} // namespace quake3

/// A Quake 3 level: five static part meshes (frame n is part n, `quake3::EMeshPart`), one static mesh per brush
/// model, the shader table and the entities. The mesh itself holds no buffers; its box is that of part 0.
class IBSPLevelMesh : public IAnimatedMesh
{
public:
    /// The shader of that name (backslashes read as slashes, ASCII case ignored), or null. When it is missing
    /// the script that should hold it is read once: with `fileLoad` the name itself, else the script of the
    /// name's directory. The entry stays at its address as long as the mesh lives.
    virtual const quake3::SShader* getShader(const core::stringc& name, bool fileLoad = false) = 0;
    /// The shader table entry at the low 16 bits of `index`, or null past the table.
    virtual const quake3::SShader* getShader(u32 index) = 0;
    /// The entities of the level text, and the blocks of configuration files read into this mesh.
    virtual const core::array<quake3::SShader>& getEntities() const = 0;
    /// The static mesh of brush model `index` (1 up to the model count - 1), or null. No reference for the caller.
    virtual IMesh* getModelMesh(s32 index) const = 0;
    /// The brush model an entity's "model" value (such as *3) names, or null. No reference for the caller.
    virtual IMesh* getModelMesh(const quake3::SShader& entity) const = 0;
};

} // namespace kel::scene
