#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/core/quaternion.h"
#include "kel/core/string.h"
#include "kel/scene/IAnimatedMesh.h"

namespace kel::io
{
class IFileSystem;
class IReadFile;
} // namespace kel::io

namespace kel::video
{
class IVideoDriver;
} // namespace kel::video

namespace kel::scene
{

/// The header of an MD3 file, fields in host order.
struct SMD3Header
{
    c8 ident[4] = {0, 0, 0, 0};
    s32 version = 0;
    core::stringc name;
    s32 flags = 0;
    s32 numFrames = 0;
    s32 numTags = 0;
    s32 numSurfaces = 0;
    s32 numSkins = 0;
    s32 offsetFrames = 0;
    s32 offsetTags = 0;
    s32 offsetSurfaces = 0;
    s32 offsetEnd = 0;
};

/// The header of one MD3 surface; the offsets count from the surface's start.
struct SMD3MeshHeader
{
    c8 ident[4] = {0, 0, 0, 0};
    core::stringc name;
    s32 flags = 0;
    s32 numFrames = 0;
    s32 numShaders = 0;
    s32 numVertices = 0;
    s32 numTriangles = 0;
    s32 offsetTriangles = 0;
    s32 offsetShaders = 0;
    s32 offsetTexCoords = 0;
    s32 offsetVertices = 0;
    s32 offsetEnd = 0;
};

/// A vertex as the file stores it, in the file's axes (Z up): the position times 64 and the normal's two angle
/// bytes.
struct SMD3Vertex
{
    s16 position[3] = {0, 0, 0};
    u8 normal[2] = {0, 0};
};

/// A texture coordinate pair as the file stores it.
struct SMD3TexCoord
{
    f32 u = 0;
    f32 v = 0;
};

/// An attachment point in engine axes.
struct SMD3Tag
{
    core::stringc name;
    core::vector3df position{0, 0, 0};
    core::quaternion rotation;
};

/// A list of attachment points: those of one frame, or of every frame in turn.
struct SMD3TagList
{
    core::array<SMD3Tag> tags;
};

/// One surface of an MD3 file as read.
struct SMD3MeshBuffer : public virtual IReferenceCounted
{
    SMD3MeshHeader header;
    /// The last shader record's name without its extension, backslashes turned into slashes.
    core::stringc shader;
    /// Three per triangle, each below `header.numVertices`.
    core::array<s32> indices;
    /// `header.numVertices` per frame of the model, frame after frame.
    core::array<SMD3Vertex> vertices;
    /// One per vertex.
    core::array<SMD3TexCoord> texCoords;
};

/// Everything read from one MD3 file.
struct SMD3Mesh : public virtual IReferenceCounted
{
    /// The name of the file read.
    core::stringc name;
    core::array<RefPtr<SMD3MeshBuffer>> buffers;
    /// `header.numTags` tags per frame, frame after frame.
    SMD3TagList tagList;
    SMD3Header header;
};

/// The animated mesh of an MD3 model: one buffer per surface and a list of tags, both blended between two file
/// frames. Each file frame is divided into 2^shift frames.
class IMD3AnimatedMesh : public IAnimatedMesh
{
public:
    /// 2^`shift` frames per file frame; with `loopMode` non-zero a loop wraps from its last file frame to its
    /// first, else it stops at its last.
    virtual void setSubFrameShift(s32 shift, s32 loopMode) = 0;
    /// The tags at the frame, as `getMesh` with the same arguments places them; owned by the mesh and rewritten
    /// by every `getMesh` with other arguments.
    virtual SMD3TagList* getTagList(s32 frame, s32 detailLevel, s32 startFrameLoop, s32 endFrameLoop) = 0;
    /// The file's content; owned by the mesh.
    virtual SMD3Mesh* getModelData() = 0;
    /// Reads the file from its current position and builds the mesh, textures coming through `fileSystem` and
    /// `driver` (either may be null: no textures). False with a logged reason for a file that is not a sound
    /// MD3 model. `modelIndex` is not used.
    virtual bool readModel(s32 modelIndex, io::IReadFile* file, io::IFileSystem* fileSystem,
                           video::IVideoDriver* driver) = 0;
};

} // namespace kel::scene
