#pragma once

#include "kel/core/string.h"
#include "kel/core/types.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kel::scene::quake3
{

/// One entry of the level file's lump directory: a byte range of the file.
struct SBSPLump
{
    s32 offset = 0;
    s32 length = 0;
};

/// The lumps of a level file that the loader reads.
enum EBSPLump : u32
{
    LUMP_ENTITIES = 0,
    LUMP_TEXTURES = 1,
    LUMP_MODELS = 7,
    LUMP_VERTICES = 10,
    LUMP_MESH_VERTICES = 11,
    LUMP_FOGS = 12,
    LUMP_FACES = 13,
    LUMP_LIGHTMAPS = 14,
};

/// A texture record: the texture or shader name, without extension.
struct SBSPTexture
{
    core::stringc name;
};

/// A vertex record, in the file's axes (z up).
struct SBSPVertex
{
    f32 position[3] = {};
    f32 surfaceCoords[2] = {};
    f32 lightmapCoords[2] = {};
    f32 normal[3] = {};
    /// Red, green, blue, alpha.
    u8 color[4] = {};
};

/// The face types that have geometry.
enum EBSPFaceType : s32
{
    FACE_POLYGON = 1,
    FACE_PATCH = 2,
    FACE_MESH = 3,
    FACE_BILLBOARD = 4,
};

/// The fields of a face record that are used.
struct SBSPFace
{
    s32 textureIndex = 0;
    s32 fogIndex = -1;
    s32 faceType = 0;
    s32 firstVertex = 0;
    s32 vertexCount = 0;
    s32 firstMeshVertex = 0;
    s32 meshVertexCount = 0;
    s32 lightmapIndex = -1;
    /// Width and height of a patch's control grid.
    s32 patchSize[2] = {};

    bool hasGeometry() const { return faceType == FACE_POLYGON || faceType == FACE_PATCH || faceType == FACE_MESH; }
};

/// The fields of a model record that are used: its range of faces.
struct SBSPModel
{
    s32 firstFace = 0;
    s32 faceCount = 0;
};

/// A fog record: the name of its shader.
struct SBSPFog
{
    core::stringc shaderName;
};

/// The side of a lightmap block in pixels; a block holds its pixels row by row as red, green, blue.
inline constexpr u32 LIGHTMAP_SIZE = 128;
inline constexpr u32 LIGHTMAP_BYTES = LIGHTMAP_SIZE * LIGHTMAP_SIZE * 3;

/// The lumps of a level file, decoded; texts and lightmaps point into the file's bytes.
struct SBSPFile
{
    s32 identifier = 0;
    s32 version = 0;
    std::string_view entities;
    std::vector<SBSPTexture> textures;
    std::vector<std::span<const u8>> lightmaps;
    std::vector<SBSPVertex> vertices;
    std::vector<SBSPFace> faces;
    std::vector<SBSPModel> models;
    std::vector<s32> meshVertices;
    std::vector<SBSPFog> fogs;
};

/// Decodes the header, the directory and the eight lumps of a level file. `littleEndian` false takes the
/// directory and records in the running machine's order. Nothing, with `error` set to the reason, for an
/// unknown header or a lump outside the file; the cross references are checked by `checkReferences`.
std::optional<SBSPFile> readBSPFile(std::span<const u8> bytes, bool littleEndian, core::stringc& error);

/// Empty when every model's face range and the vertex, mesh-vertex and patch ranges of the faces that will be
/// built lie inside their lumps; else the reason.
core::stringc checkReferences(const SBSPFile& file);

} // namespace kel::scene::quake3
