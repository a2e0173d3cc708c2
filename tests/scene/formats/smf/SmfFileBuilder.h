/*
 * Turns limb trees into the bytes of an SMF file for the loader tests. smf() writes the file's
 * start and the number of top limbs, then each limb writes its own data and, through the same
 * method, its children.
 */
#pragma once

// An SMF file built in code: limbs with their children, little-endian.
#include "ByteBuilder.h"
#include "kel/core/vector3d.h"

#include <array>
#include <bit>
#include <string>
#include <vector>

namespace kel::test
{

struct Limb
{
    core::vector3df translation, rotation, scale{1, 1, 1};
    std::string texture;
    std::vector<core::vector3df> positions, normals;
    std::vector<std::array<u16, 3>> triangles;
    std::vector<Limb> children;

    void write(test::ByteBuilder& b) const
    {
        auto v = [&](const core::vector3df& p)
        {
            for (f32 value : {p.X, p.Y, p.Z})
                b.u32le(std::bit_cast<u32>(value));
        };
        v(translation);
        v(rotation);
        v(scale);
        b.text("unused").u8le(0).text(texture).u8le(0).u16le(u16(positions.size()));
        for (const auto& p : positions)
            v(p);
        // A limb without enough normals gets (0, 0, 1) for the rest, so positions alone will do.
        for (size_t i = 0; i < positions.size(); ++i)
            v(i < normals.size() ? normals[i] : core::vector3df(0, 0, 1));
        // Vertex i gets the texture coordinates (i, 0.5), which tells the vertices of a limb
        // apart.
        for (size_t i = 0; i < positions.size(); ++i)
            b.u32le(std::bit_cast<u32>(f32(i))).u32le(std::bit_cast<u32>(0.5f));
        b.u16le(u16(triangles.size()));
        for (const auto& t : triangles)
            b.u16le(t[0]).u16le(t[1]).u16le(t[2]);
        b.u32le(u32(children.size()));
        for (const Limb& child : children)
            child.write(b);
    }
};

// A count of -2 stands for the real number of limbs. Other values are written as they are, so a
// test can promise more limbs than follow.
inline std::vector<u8> smf(const std::vector<Limb>& limbs, s32 count = -2)
{
    test::ByteBuilder b;
    b.raw({1, 2, 3}).u32le(u32(count == -2 ? s32(limbs.size()) : count));
    for (const Limb& limb : limbs)
        limb.write(b);
    return b.bytes();
}

} // namespace kel::test
