#pragma once

#include "kel/scene/IMeshBuffer.h"

#include <span>
#include <type_traits>

namespace kel::scene
{

/// The one way to reach the records of a mesh buffer: `visitVertexType` turns a vertex layout into a record
/// type, `visitIndexType` an index width into an index type, and `visitBuffer` hands a buffer's vertices and
/// indices to a generic algorithm as typed spans, so that every algorithm is one template over both.

template <class T>
using VertexTag = std::type_identity<T>;

/// True for the three layouts the engine knows.
constexpr bool isKnownVertexType(video::EVertexType type)
{
    return type == video::VERTEX_STANDARD || type == video::VERTEX_TWO_COORDS || type == video::VERTEX_TANGENTS;
}

/// Calls `visit(VertexTag<Record>{})` for the record type of `type`; an unknown value is read as standard.
template <class Visit>
decltype(auto) visitVertexType(video::EVertexType type, Visit&& visit)
{
    switch (type)
    {
    case video::VERTEX_TWO_COORDS:
        return visit(VertexTag<video::SVertexTwoCoords>{});
    case video::VERTEX_TANGENTS:
        return visit(VertexTag<video::SVertexTangents>{});
    default:
        return visit(VertexTag<video::SVertex>{});
    }
}

/// Calls `visit(VertexTag<u16 or u32>{})` for the index type of `type`.
template <class Visit>
decltype(auto) visitIndexType(video::EIndexType type, Visit&& visit)
{
    if (type == video::INDEX_32_BIT)
        return visit(VertexTag<u32>{});
    return visit(VertexTag<u16>{});
}

/// Calls `visit(std::span<Record> vertices, std::span<Index> indices)` with the buffer's arrays (const
/// elements for a const buffer) and returns true; false, without a call, for a layout the engine does not
/// know.
template <class Buffer, class Visit>
requires std::is_base_of_v<IMeshBuffer, std::remove_const_t<Buffer>>
bool visitBuffer(Buffer& buffer, Visit&& visit)
{
    if (!isKnownVertexType(buffer.getVertexType()))
        return false;
    constexpr bool readOnly = std::is_const_v<Buffer>;
    visitVertexType(buffer.getVertexType(),
                    [&]<class V>(VertexTag<V>)
                    {
                        visitIndexType(buffer.getIndexType(),
                                       [&]<class I>(VertexTag<I>)
                                       {
                                           using Vertex = std::conditional_t<readOnly, const V, V>;
                                           using Index = std::conditional_t<readOnly, const I, I>;
                                           auto* vertices = static_cast<Vertex*>(buffer.getVertices());
                                           auto* indices = static_cast<Index*>(buffer.getIndices());
                                           visit(std::span<Vertex>(vertices, vertices ? buffer.getVertexCount() : 0),
                                                 std::span<Index>(indices, indices ? buffer.getIndexCount() : 0));
                                       });
                    });
    return true;
}

/// Calls `visit(t, a, b, c)` for each whole triangle t of `indices` whose three corners name vertices below
/// `vertexCount`; a trailing part of a triangle and triangles that reach past the vertices are skipped.
template <class Index, class Visit>
void forEachTriangle(std::span<Index> indices, u32 vertexCount, Visit&& visit)
{
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const u32 a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a < vertexCount && b < vertexCount && c < vertexCount)
            visit(u32(t / 3), a, b, c);
    }
}

/// A record of layout `To` with the standard fields of `from` and every further field zero.
template <class To, class From>
To withStandardFields(const From& from)
{
    To to;
    static_cast<video::SVertex&>(to) = static_cast<const video::SVertex&>(from);
    return to;
}

} // namespace kel::scene
