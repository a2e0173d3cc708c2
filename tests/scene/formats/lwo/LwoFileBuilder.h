#pragma once

// LWO2 files built in code: IFF chunks with their pad bytes, big-endian numbers.
#include "ByteBuilder.h"
#include "kel/core/vector3d.h"

#include <bit>
#include <initializer_list>
#include <string>
#include <vector>

namespace kel::test::lwo
{

using Bytes = std::vector<u8>;

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A chunk with its pad byte after odd data, unless `pad` is off.
inline Bytes chunk(const char* id, const Bytes& data, bool pad = true)
{
    test::ByteBuilder b;
    b.text(id).u32be(u32(data.size())).raw(data);
    if (pad && data.size() % 2)
        b.u8le(0);
    return b.bytes();
}

// A sub-chunk of a surface or clip: a 16-bit size and the same pad rule.
inline Bytes sub(const char* id, const Bytes& data)
{
    test::ByteBuilder b;
    b.text(id).u16be(u16(data.size())).raw(data);
    if (data.size() % 2)
        b.u8le(0);
    return b.bytes();
}

// A string padded to an even length, as it lies at an even place of the file.
inline Bytes s0(const std::string& text)
{
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    if (b.size() % 2)
        b.push_back(0);
    return b;
}

inline Bytes id(const char* text) { return Bytes(text, text + 4); }

inline Bytes u2(std::initializer_list<u16> values)
{
    test::ByteBuilder b;
    for (u16 v : values)
        b.u16be(v);
    return b.bytes();
}

inline Bytes f4(std::initializer_list<f32> values)
{
    test::ByteBuilder b;
    for (f32 v : values)
        b.u32be(std::bit_cast<u32>(v));
    return b.bytes();
}

inline Bytes form(const char* type, std::initializer_list<Bytes> chunks)
{
    const Bytes body = join(chunks);
    test::ByteBuilder b;
    b.text("FORM").u32be(u32(body.size() + 4)).text(type).raw(body);
    return b.bytes();
}

inline Bytes points(std::initializer_list<core::vector3df> list)
{
    Bytes b;
    for (const auto& p : list)
    {
        const Bytes xyz = f4({p.X, p.Y, p.Z});
        b.insert(b.end(), xyz.begin(), xyz.end());
    }
    return chunk("PNTS", b);
}

// FACE polygons of 2-byte point indices.
inline Bytes faces(const std::vector<std::vector<u16>>& polygons)
{
    Bytes b = id("FACE");
    for (const auto& polygon : polygons)
    {
        const Bytes count = u2({u16(polygon.size())});
        b.insert(b.end(), count.begin(), count.end());
        for (u16 p : polygon)
        {
            const Bytes index = u2({p});
            b.insert(b.end(), index.begin(), index.end());
        }
    }
    return chunk("POLS", b);
}

} // namespace kel::test::lwo
