#pragma once

// An OCT file built in code, field by field as the format lays them out.
#include "ByteBuilder.h"
#include "kel/core/vector3d.h"

#include <array>
#include <bit>
#include <string>
#include <utility>
#include <vector>

namespace kel::test
{

struct OctVertex
{
    f32 u = 0, v = 0, lu = 0, lv = 0;
    core::vector3df position;
};

struct OctFace
{
    u32 first, count;
    s32 texture, lightmap;
};

struct OctFile
{
    std::vector<OctVertex> vertices;
    std::vector<OctFace> faces;
    std::vector<std::pair<u32, std::string>> textures;
    std::vector<std::pair<u32, std::vector<u8>>> lightmaps;
    std::vector<std::array<f32, 6>> lights;
    std::vector<u32> intensities;

    std::vector<u8> bytes() const
    {
        test::ByteBuilder b;
        auto f = [&](f32 value) { b.u32le(std::bit_cast<u32>(value)); };
        b.u32le(u32(vertices.size())).u32le(u32(faces.size())).u32le(u32(textures.size()));
        b.u32le(u32(lightmaps.size())).u32le(u32(lights.size()));
        for (const OctVertex& v : vertices)
            for (f32 value : {v.u, v.v, v.lu, v.lv, v.position.X, v.position.Y, v.position.Z})
                f(value);
        for (const OctFace& face : faces)
            b.u32le(face.first).u32le(face.count).u32le(u32(face.texture)).u32le(u32(face.lightmap)).zeros(16);
        for (const auto& [id, name] : textures)
            b.u32le(id).field(name, 64);
        for (auto [id, pixels] : lightmaps)
        {
            pixels.resize(128 * 128 * 3);
            b.u32le(id).raw(pixels);
        }
        for (size_t i = 0; i < lights.size(); ++i)
        {
            for (f32 value : lights[i])
                f(value);
            b.u32le(intensities[i]);
        }
        return b.bytes();
    }
};

} // namespace kel::test
