#pragma once

// LMTS files built in code, as the format's tables lay them out.
#include "ByteBuilder.h"
#include "kel/core/types.h"

#include <bit>
#include <string>
#include <utility>
#include <vector>

namespace kel::test
{

struct Texture
{
    std::string name;
    u16 flags = 0;
};

struct Subset
{
    u32 first, count;
    u16 texture = 0, lightMap = 0;
};

// An LMTS file as the format's tables lay it out, in either byte order; triangle t lies at x = t, its three
// corners at (t, 0, 0), (t + 1, 0, 0) and (t, 1, 0).
struct LMTSFile
{
    bool bigEndian = false;
    u32 headerSize = 24;
    u16 subsetSize = 12, vertexSize = 28;
    std::vector<Texture> textures;
    std::vector<Subset> subsets;
    u32 triangles = 0;
    u32 ids[4] = {0x53544D4C, 0x54584554, 0x53425553, 0x53495254};

    std::vector<u8> bytes() const
    {
        ByteBuilder out;
        auto u16v = [&](u16 value) { bigEndian ? out.u16be(value) : out.u16le(value); };
        auto u32v = [&](u32 value) { bigEndian ? out.u32be(value) : out.u32le(value); };
        auto f32v = [&](f32 value) { u32v(std::bit_cast<u32>(value)); };
        u32v(ids[0]);
        u32v(0);
        u32v(headerSize);
        u16v(u16(textures.size()));
        u16v(u16(subsets.size()));
        u32v(triangles);
        u16v(subsetSize);
        u16v(vertexSize);
        out.zeros(headerSize > 24 ? headerSize - 24 : 0);
        u32v(ids[1]);
        for (const Texture& texture : textures)
        {
            out.field(texture.name, 256);
            u16v(texture.flags);
        }
        u32v(ids[2]);
        for (const Subset& subset : subsets)
        {
            u32v(subset.first);
            u32v(subset.count);
            u16v(subset.texture);
            u16v(subset.lightMap);
            out.zeros(subsetSize > 12 ? subsetSize - 12u : 0u);
        }
        u32v(ids[3]);
        for (u32 t = 0; t < triangles; ++t)
            for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}})
            {
                for (f32 value : {f32(t + u32(x)), f32(y), 0.0f, 0.25f, 0.75f, f32(x), f32(y)})
                    f32v(value);
                out.zeros(vertexSize > 28 ? vertexSize - 28u : 0u);
            }
        return out.bytes();
    }
};

} // namespace kel::test
