/*
 * Turns a level described as plain lists of records into the byte image of a level file. Callers
 * fill the lists directly or through the two add methods, may then damage single records, and
 * `bytes` serializes whatever the lists hold at that moment without checking it. Polygons and
 * patches share one vertex list, so a face finds its points by the range it stored when it was
 * added. A nested writer applies the chosen byte order to the words of the directory and the
 * records.
 */
#pragma once

// Builds small Quake 3 level files in memory, record by record as the format lists them.

#include "ByteBuilder.h"
#include "kel/core/types.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace kel::test
{

// Serialized as ten 32-bit reals and four colour bytes, 44 bytes in all, in the order of the
// members.
struct BSPVertex
{
    std::array<f32, 3> position{};
    std::array<f32, 2> surface{};
    std::array<f32, 2> lightmap{};
    std::array<f32, 3> normal{0, 0, 1};
    std::array<u8, 4> color{255, 255, 255, 255};
};

// Serialized as 104 bytes: eight words, 64 zero bytes, then the two patch sizes. The defaults give
// a polygon (type 1) without fog or lightmap, which -1 stands for.
struct BSPFace
{
    s32 texture = 0;
    s32 fog = -1;
    s32 type = 1;
    s32 firstVertex = 0;
    s32 vertexCount = 0;
    s32 firstMeshVertex = 0;
    s32 meshVertexCount = 0;
    s32 lightmap = -1;
    s32 patchWidth = 0;
    s32 patchHeight = 0;
};

/// A level file under construction; `bytes` lays it out with the header, 17 directory entries and the lumps.
struct BSPLevelBuilder
{
    std::string identifier = "IBSP";
    s32 version = 46;
    std::string entities;
    std::vector<std::string> textures;
    std::vector<BSPVertex> vertices;
    std::vector<BSPFace> faces;
    /// First face and face count of each model; empty means one model over all faces.
    std::vector<std::array<s32, 2>> models;
    // Indices count from the owning face's `firstVertex`, not from the start of the vertex lump.
    std::vector<s32> meshVertices;
    std::vector<std::string> fogs;
    /// Lightmap lump bytes (49152 per block).
    std::vector<u8> lightmaps;
    /// Multi-byte fields of the directory and records little-endian (the format) or in this machine's order.
    bool littleEndian = true;

    /// Appends a polygon of `corners` (fan-triangulated) and returns its face index.
    s32 addPolygon(const std::vector<BSPVertex>& corners, s32 texture = 0, s32 lightmap = -1)
    {
        BSPFace face;
        face.texture = texture;
        face.lightmap = lightmap;
        face.firstVertex = s32(vertices.size());
        face.vertexCount = s32(corners.size());
        face.firstMeshVertex = s32(meshVertices.size());
        // Four corners give 0, 1, 2 and 0, 2, 3. The signed casts let fewer than three corners,
        // even none, end the loop at once, leaving a face with no mesh vertices.
        for (s32 i = 1; i + 1 < s32(corners.size()); ++i)
            meshVertices.insert(meshVertices.end(), {0, i, i + 1});
        face.meshVertexCount = s32(meshVertices.size()) - face.firstMeshVertex;
        vertices.insert(vertices.end(), corners.begin(), corners.end());
        faces.push_back(face);
        return s32(faces.size()) - 1;
    }
    /// Appends a patch whose control grid is `points`, row by row.
    s32 addPatch(s32 width, s32 height, const std::vector<BSPVertex>& points, s32 texture = 0)
    {
        BSPFace face;
        face.type = 2;
        face.texture = texture;
        face.firstVertex = s32(vertices.size());
        // Taken from the points given, not from width times height, so a test can make the two
        // disagree. A patch adds no mesh vertices.
        face.vertexCount = s32(points.size());
        face.patchWidth = width;
        face.patchHeight = height;
        vertices.insert(vertices.end(), points.begin(), points.end());
        faces.push_back(face);
        return s32(faces.size()) - 1;
    }

    std::vector<u8> bytes() const
    {
        // Lumps that are not assigned below stay empty but still get a directory entry, with
        // length 0.
        std::vector<std::vector<u8>> lumps(17);
        Fields entityText = fields();
        entityText.out.text(entities);
        lumps[0] = entityText.out.bytes();
        Fields t = fields();
        for (const std::string& name : textures)
            t.name(name).word(0).word(0);
        lumps[1] = t.out.bytes();
        Fields m = fields();
        // A model record is 40 bytes: a zeroed 24-byte box, the face range, and two zero words for
        // the brush range.
        for (const auto& model : modelList())
            m.zeros(24).word(model[0]).word(model[1]).word(0).word(0);
        lumps[7] = m.out.bytes();
        Fields v = fields();
        for (const BSPVertex& vertex : vertices)
        {
            for (f32 value : vertex.position)
                v.real(value);
            for (f32 value : vertex.surface)
                v.real(value);
            for (f32 value : vertex.lightmap)
                v.real(value);
            for (f32 value : vertex.normal)
                v.real(value);
            // Colours are single bytes, so the byte order setting does not touch them.
            for (u8 value : vertex.color)
                v.out.u8le(value);
        }
        lumps[10] = v.out.bytes();
        Fields mv = fields();
        for (s32 index : meshVertices)
            mv.word(index);
        lumps[11] = mv.out.bytes();
        Fields fg = fields();
        for (const std::string& name : fogs)
            fg.name(name).word(0).word(0);
        lumps[12] = fg.out.bytes();
        Fields f = fields();
        for (const BSPFace& face : faces)
            f.word(face.texture)
                .word(face.fog)
                .word(face.type)
                .word(face.firstVertex)
                .word(face.vertexCount)
                .word(face.firstMeshVertex)
                .word(face.meshVertexCount)
                .word(face.lightmap)
                .zeros(64)
                .word(face.patchWidth)
                .word(face.patchHeight);
        lumps[13] = f.out.bytes();
        lumps[14] = lightmaps;

        ByteBuilder file;
        // The version is little-endian whatever `littleEndian` says; the switch covers the
        // directory and the records.
        file.text(identifier).u32le(u32(version));
        Fields directory = fields();
        // The first lump starts at 8 + 17 * 8 = 144, right behind the directory. Lumps follow each
        // other without padding, so the running offset must grow by exactly the bytes written in
        // the second loop.
        u32 offset = 8 + 17 * 8;
        for (const auto& lump : lumps)
        {
            directory.word(s32(offset)).word(s32(lump.size()));
            offset += u32(lump.size());
        }
        file.raw(directory.out.bytes());
        for (const auto& lump : lumps)
            file.raw(lump);
        return file.bytes();
    }

    /// The offset in `bytes()` of directory entry `lump`.
    static size_t directoryEntry(u32 lump) { return 8 + 8 * size_t(lump); }

private:
    struct Fields
    {
        bool little = true;
        ByteBuilder out;
        Fields& word(s32 value)
        {
            if (little)
                out.u32le(u32(value));
            else
                out.u32be(u32(value));
            return *this;
        }
        // The bit pattern goes through `word`, so reals follow the same byte order as integers.
        Fields& real(f32 value) { return word(std::bit_cast<s32>(value)); }
        Fields& name(const std::string& text)
        {
            out.field(text, 64);
            return *this;
        }
        Fields& zeros(size_t count)
        {
            out.zeros(count);
            return *this;
        }
    };

    Fields fields() const
    {
        Fields out;
        // On a little-endian machine both settings give the same bytes; turning the switch off
        // changes the output only on a big-endian one.
        out.little = littleEndian || std::endian::native == std::endian::little;
        return out;
    }

    std::vector<std::array<s32, 2>> modelList() const
    {
        // The face count is read when the file is laid out, so faces added or removed after
        // earlier calls are covered.
        return models.empty() ? std::vector<std::array<s32, 2>>{{0, s32(faces.size())}} : models;
    }
};

} // namespace kel::test
