#pragma once

#include "kel/core/array.h"
#include "kel/core/quaternion.h"
#include "kel/core/string.h"
#include "kel/core/vector3d.h"
#include "kel/video/SMaterial.h"

namespace kel::scene::ogre
{

/// Which file field a vertex element fills.
enum EVertexSemantic : u16
{
    SEMANTIC_POSITION = 1,
    SEMANTIC_NORMAL = 4,
    SEMANTIC_TEXTURE_COORDINATES = 7,
};

/// One element of a vertex declaration; `offset` counts floats from the start of a vertex.
struct SOgreVertexElement
{
    u16 source = 0;
    u16 semantic = 0;
    u16 offset = 0;
};

/// The floats of one vertex stream: `vertexSize` floats per vertex, vertex after vertex.
struct SOgreVertexBuffer
{
    u16 bindIndex = 0;
    u16 vertexSize = 0;
    core::array<f32> data;
};

struct SOgreGeometry
{
    u32 vertexCount = 0;
    core::array<SOgreVertexElement> elements;
    core::array<SOgreVertexBuffer> buffers;
};

struct SOgreBoneAssignment
{
    s32 vertexIndex = 0;
    u16 boneHandle = 0;
    f32 weight = 0;
};

struct SOgreSubMesh
{
    core::stringc materialName;
    bool usesSharedVertices = false;
    core::array<s32> indices;
    SOgreGeometry geometry;
    core::array<SOgreBoneAssignment> boneAssignments;
};

/// One mesh chunk: the shared vertices, their bone assignments and the submeshes.
struct SOgreMeshRecord
{
    SOgreGeometry geometry;
    core::array<SOgreBoneAssignment> boneAssignments;
    core::array<SOgreSubMesh> subMeshes;
};

/// The first pass of a material: its engine material and the texture file names of all its units.
struct SOgrePassRecord
{
    video::SMaterial material;
    core::array<core::stringc> textureFiles;
};

struct SOgreTechniqueRecord
{
    core::array<SOgrePassRecord> passes;
};

struct SOgreMaterialRecord
{
    core::stringc name;
    core::array<SOgreTechniqueRecord> techniques;
};

/// A bone in its bind pose relative to its parent, in engine axes (x mirrored).
struct SOgreBoneRecord
{
    core::stringc name;
    core::vector3df position;
    core::quaternion orientation;
    core::vector3df scale{1, 1, 1};
    u16 handle = 0;
    /// The parent's handle; 0xFFFF for a root.
    u16 parent = 0xFFFF;
};

/// A key of one bone; `time` is in seconds on the skeleton's joined time line.
struct SOgreKeyframe
{
    u16 boneHandle = 0;
    f32 time = 0;
    core::vector3df position;
    core::quaternion orientation;
    core::vector3df scale{1, 1, 1};
};

struct SOgreAnimationRecord
{
    f32 length = 0;
    core::array<SOgreKeyframe> keyframes;
};

struct SOgreSkeleton
{
    core::array<SOgreBoneRecord> bones;
    core::array<SOgreAnimationRecord> animations;
};

} // namespace kel::scene::ogre
