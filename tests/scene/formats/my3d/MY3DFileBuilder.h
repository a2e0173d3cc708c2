#pragma once

// Writes MY3D files field by field, as the format's tables list them.
#include "ByteBuilder.h"

#include <bit>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kel::test::my3d
{

struct Material
{
    std::string name;
    s32 index = 0;
    std::vector<std::string> textures = {};
    f32 transparency = 0;
    u32 diffuse[4] = {200, 100, 50, 255};
    // Bytes of an embedded image record (its own chunk id included) that follow the texture files.
    std::vector<u8> embedded = {};
};

struct Mesh
{
    s32 material = 0;
    u32 faces = 1;
    s32 channels = 2;
    s32 badCorner = -1;
};

// A MY3D file as the format's tables lay it out. Face f of a mesh uses vertices 3f, 3f + 1 and 3f + 2, at
// (f, 0, 0), (f + 1, 0, 0) and (f, 1, 0); channel c gives corner k the coordinates (c, k).
struct MY3DFile
{
    u16 version = 3;
    std::vector<Material> materials;
    std::vector<Mesh> meshes;
    s32 meshCount = -1;
    bool endMark = true;

    static void f32le(test::ByteBuilder& out, f32 value) { out.u32le(std::bit_cast<u32>(value)); }

    std::vector<u8> bytes() const
    {
        test::ByteBuilder out;
        out.u32le(0x4D593344).u16le(version).u16le(0x1000).zeros(32);
        out.u32le(u32(materials.size())).u32le(u32(meshCount < 0 ? s32(meshes.size()) : meshCount));
        out.u16le(0x2000);
        for (const Material& m : materials)
        {
            out.u16le(0x2100).field(m.name, 256).u32le(u32(m.index));
            for (u32 c = 0; c < 16; ++c)
                out.u32le(c < 4 ? 255 : c < 8 ? m.diffuse[c - 4] : 0);
            out.zeros(4);
            f32le(out, m.transparency);
            out.u32le(u32(m.textures.size() + (m.embedded.empty() ? 0 : 1)));
            for (const std::string& texture : m.textures)
                out.u16le(0x2101).field(texture, 256);
            if (!m.embedded.empty())
                out.u16le(0x2222).raw(m.embedded);
        }
        out.u16le(0x3000);
        for (const Mesh& mesh : meshes)
        {
            out.u16le(0x3100).field("mesh", 256).u32le(u32(mesh.material)).u32le(u32(mesh.channels));
            out.u16le(0x3101).u32le(mesh.faces * 3);
            for (u32 f = 0; f < mesh.faces; ++f)
                for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}})
                {
                    for (f32 value : {f32(f + u32(x)), f32(y), 0.0f})
                        f32le(out, value);
                    out.zeros(16);
                    for (f32 value : {0.0f, 0.0f, 1.0f})
                        f32le(out, value);
                }
            out.u16le(0x3102).u32le(mesh.faces);
            for (u32 f = 0; f < mesh.faces; ++f)
                out.u32le(3 * f).u32le(3 * f + 1).u32le(f == 0 && mesh.badCorner >= 0 ? u32(mesh.badCorner)
                                                                                      : 3 * f + 2);
            for (s32 c = 0; c < mesh.channels; ++c)
            {
                out.u16le(0x3103).u32le(3);
                for (u32 k = 0; k < 3; ++k)
                {
                    f32le(out, f32(c));
                    f32le(out, f32(k));
                }
                out.u16le(0x3104).u32le(mesh.faces);
                for (u32 f = 0; f < mesh.faces; ++f)
                    out.u32le(0).u32le(1).u32le(2);
            }
        }
        if (endMark)
            out.u16le(0xFFFF);
        return out.bytes();
    }
};

// An embedded 2 x 2 image of 24-bit pixels.
inline std::vector<u8> embeddedImage(u32 compression, const std::vector<u8>& data, u32 format = 0x5F32345F)
{
    test::ByteBuilder out;
    out.u16le(0x2501).field("image", 256).u32le(compression).u32le(format).u32le(2).u32le(2).raw(data);
    return out.bytes();
}

inline std::vector<u8> simpleRuns(std::initializer_list<u32> counts)
{
    test::ByteBuilder out;
    for (u32 count : counts)
        out.u32le(count).raw({0xF8, 0, 0});
    return out.bytes();
}

} // namespace kel::test::my3d
