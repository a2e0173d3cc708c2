/*
 * Turns plain structs, filled in by a test, into the bytes of a level. The counts come from the
 * sizes of the vectors and so match what follows them, while vertex and light map numbers are
 * written as given, even where they name nothing. That lets a test describe a faulty level as
 * easily as a sound one.
 */
#pragma once

// Writes CSM level files field by field, as the format's tables list them.
#include "ByteBuilder.h"

#include <array>
#include <bit>
#include <string>
#include <vector>

namespace kel::test::csm
{

struct Corner
{
    f32 x, y, z, u, v;
};

struct Surface
{
    std::string texture;
    // Counts from one: 2 names the second entry of `lightMapPixels`, and 0 means no light map.
    s32 lightMap = 0;
    std::vector<Corner> vertices;
    // Signed, so that a test can also write a negative vertex number.
    std::vector<std::array<s32, 3>> triangles;
};

// A level file as the format's tables lay it out; `lightMapPixels` gives one 2 x 1 light map per entry.
struct CSMFile
{
    s32 version = 5;
    std::vector<u32> lightMapPixels;
    std::vector<std::vector<Surface>> meshes;
    bool closing = true;

    static void f32le(test::ByteBuilder& out, f32 value) { out.u32le(std::bit_cast<u32>(value)); }

    // `meshesEnd`, if given, receives the offset just behind the last mesh, where the closing
    // records begin.
    std::vector<u8> bytes(size_t* meshesEnd = nullptr) const
    {
        test::ByteBuilder out;
        out.u32le(u32(version));
        // The number of groups, here 1, stands at offset 4, right behind the version; a test that
        // patches this count relies on that place.
        out.u32le(1).u32le(7).u32le(8).text("group").u8le(0).u32le(1).u32le(2).u32le(3);
        // Version 5 alone has this block and the extra number in each mesh; other versions share
        // the layout without them.
        if (version == 5)
            out.u32le(1).text("entity").u8le(0).u32le(3).u32le(4).u32le(5).u32le(6);
        out.u32le(u32(lightMapPixels.size()));
        // Width 2, height 1, then the two pixels: the given one and a black one.
        for (u32 pixel : lightMapPixels)
            out.u32le(2).u32le(1).u32le(pixel).u32le(0xFF000000);
        out.u32le(u32(meshes.size()));
        for (const auto& surfaces : meshes)
        {
            out.u32le(0).u32le(0).text("mesh").u8le(0).zeros(12 + 12);
            if (version == 5)
                out.u32le(9);
            out.u32le(u32(surfaces.size()));
            for (const Surface& surface : surfaces)
            {
                out.u32le(0).text(surface.texture).u8le(0).u32le(u32(surface.lightMap)).zeros(20);
                out.u32le(u32(surface.vertices.size())).u32le(u32(surface.triangles.size())).u32le(1);
                for (const Corner& c : surface.vertices)
                {
                    for (f32 value : {c.x, c.y, c.z, 0.0f, 1.0f, 0.0f})
                        f32le(out, value);
                    // The third number is deliberately above 255, to show what a reader does with
                    // a colour that overflows a byte.
                    out.u32le(200).u32le(100).u32le(300);
                    for (f32 value : {c.u, c.v, 0.0f, c.u, c.v, 0.0f})
                        f32le(out, value);
                }
                for (const auto& t : surface.triangles)
                    out.u32le(u32(t[0])).u32le(u32(t[1])).u32le(u32(t[2]));
                out.u32le(0).u32le(0);
            }
        }
        if (meshesEnd)
            *meshesEnd = out.size();
        if (closing)
        {
            out.u32le(1).u32le(0).u32le(0).text("light").u8le(0).zeros(12);
            out.zeros(20);
        }
        return out.bytes();
    }
};

inline Surface triangle(std::string texture = "", s32 lightMap = 0)
{
    return {std::move(texture), lightMap, {{0, 0, 0, 0.25f, 0.75f}, {1, 0, 0, 1, 1}, {0, 2, 0, 0, 0}}, {{0, 1, 2}}};
}

} // namespace kel::test::csm
