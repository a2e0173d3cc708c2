#pragma once

#include "kel/core/SColor.h"
#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"

namespace kel::video
{

namespace detail
{
/// -1, 0 or 1: the first component not within 0.000001 of the other's decides.
template <class V>
constexpr int compareWithTolerance(const V& a, const V& b)
{
    for (auto field : V::fields())
        if (!core::equals(a.*field, b.*field))
            return a.*field < b.*field ? -1 : 1;
    return 0;
}
} // namespace detail

/// The three vertex layouts. Drivers read vertex arrays directly, so the records' layouts are fixed: 32-bit
/// floats and one colour word in the host's byte order, no gaps, the two larger records beginning with the whole
/// standard record.
enum EVertexType : u32
{
    /// `SVertex`, 36 bytes.
    VERTEX_STANDARD = 0,
    /// `SVertexTwoCoords`, 44 bytes.
    VERTEX_TWO_COORDS = 1,
    /// `SVertexTangents`, 60 bytes.
    VERTEX_TANGENTS = 2,
};

/// The standard vertex. Records compare field by field (position, normal, colour, texture coordinates), each
/// coordinate within 0.000001 and the colour exactly; the first field that differs orders them.
struct SVertex
{
    core::vector3df position;
    core::vector3df normal;
    SColor color;
    core::vector2df texCoords;

    constexpr SVertex() = default;
    constexpr SVertex(const core::vector3df& newPosition, const core::vector3df& newNormal, SColor newColor,
                      const core::vector2df& newTexCoords)
        : position(newPosition),
          normal(newNormal),
          color(newColor),
          texCoords(newTexCoords)
    {
    }
    constexpr SVertex(f32 x, f32 y, f32 z, f32 nx, f32 ny, f32 nz, SColor newColor, f32 tu, f32 tv)
        : position(x, y, z),
          normal(nx, ny, nz),
          color(newColor),
          texCoords(tu, tv)
    {
    }

    /// -1, 0 or 1 as this vertex orders before, with or after `other`.
    constexpr int compare(const SVertex& other) const
    {
        if (int order = detail::compareWithTolerance(position, other.position))
            return order;
        if (int order = detail::compareWithTolerance(normal, other.normal))
            return order;
        if (color.color != other.color.color)
            return color.color < other.color.color ? -1 : 1;
        return detail::compareWithTolerance(texCoords, other.texCoords);
    }
    constexpr bool operator==(const SVertex& other) const { return compare(other) == 0; }
    constexpr bool operator<(const SVertex& other) const { return compare(other) < 0; }
};

/// A vertex with a second pair of texture coordinates (lightmaps).
struct SVertexTwoCoords : SVertex
{
    core::vector2df texCoords2;

    constexpr SVertexTwoCoords() = default;
    constexpr SVertexTwoCoords(const SVertex& vertex, const core::vector2df& newTexCoords2)
        : SVertex(vertex),
          texCoords2(newTexCoords2)
    {
    }

    constexpr int compare(const SVertexTwoCoords& other) const
    {
        if (int order = SVertex::compare(other))
            return order;
        return detail::compareWithTolerance(texCoords2, other.texCoords2);
    }
    constexpr bool operator==(const SVertexTwoCoords& other) const { return compare(other) == 0; }
    constexpr bool operator<(const SVertexTwoCoords& other) const { return compare(other) < 0; }
};

/// A vertex with a tangent frame (normal and parallax maps).
struct SVertexTangents : SVertex
{
    core::vector3df tangent;
    core::vector3df binormal;

    constexpr SVertexTangents() = default;
    constexpr SVertexTangents(const SVertex& vertex, const core::vector3df& newTangent,
                              const core::vector3df& newBinormal)
        : SVertex(vertex),
          tangent(newTangent),
          binormal(newBinormal)
    {
    }

    constexpr int compare(const SVertexTangents& other) const
    {
        if (int order = SVertex::compare(other))
            return order;
        if (int order = detail::compareWithTolerance(tangent, other.tangent))
            return order;
        return detail::compareWithTolerance(binormal, other.binormal);
    }
    constexpr bool operator==(const SVertexTangents& other) const { return compare(other) == 0; }
    constexpr bool operator<(const SVertexTangents& other) const { return compare(other) < 0; }
};

static_assert(sizeof(SVertex) == 36 && sizeof(SVertexTwoCoords) == 44 && sizeof(SVertexTangents) == 60);

/// Bytes from one vertex record to the next in an array of that layout; 0 for a value that names none.
constexpr u32 getVertexPitch(EVertexType type)
{
    switch (type)
    {
    case VERTEX_STANDARD:
        return sizeof(SVertex);
    case VERTEX_TWO_COORDS:
        return sizeof(SVertexTwoCoords);
    case VERTEX_TANGENTS:
        return sizeof(SVertexTangents);
    }
    return 0;
}

} // namespace kel::video

namespace kel::video
{

/// The `EVertexType` of a vertex record type.
template <class T>
inline constexpr EVertexType vertexTypeOf = VERTEX_STANDARD;
template <>
inline constexpr EVertexType vertexTypeOf<SVertexTwoCoords> = VERTEX_TWO_COORDS;
template <>
inline constexpr EVertexType vertexTypeOf<SVertexTangents> = VERTEX_TANGENTS;

} // namespace kel::video
