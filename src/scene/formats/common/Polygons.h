#pragma once

#include "kel/core/vector3d.h"
#include "kel/scene/IMeshBuffer.h"
#include "scene/mesh/VertexVisitor.h"

namespace kel::scene
{

/// The unit normal of the triangle a, b, c: (b - a) x (c - a) scaled to length 1; a degenerate triangle gives
/// the zero vector.
inline core::vector3df faceNormal(const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
{
    core::vector3df n = (b - a).crossProduct(c - a);
    return n.normalize();
}

/// Cuts a polygon of `corners` corners into the fan around its first corner: `visit(0, i, i + 1)` for i from 1
/// to corners - 2. Fewer than three corners give nothing. Readers put the three corners in their own order.
template <class Visit>
void triangulateFan(u32 corners, Visit&& visit)
{
    for (u32 i = 1; i + 1 < corners; ++i)
        visit(u32(0), i, i + 1);
}

/// Cuts a polygon of `corners` corners into triangles taken alternately from both ends: `visit(hi, lo, third)`
/// with hi starting at the last corner and lo at the first; an even step takes lo + 1 as third and moves lo up,
/// an odd one takes hi - 1 and moves hi down. A quad gives (3, 0, 1), (3, 1, 2).
template <class Visit>
void triangulateBothEnds(u32 corners, Visit&& visit)
{
    if (corners < 3)
        return;
    u32 lo = 0, hi = corners - 1;
    for (u32 m = 0; m + 2 < corners; ++m)
    {
        const bool odd = (m & 1) != 0;
        visit(hi, lo, odd ? hi - 1 : lo + 1);
        if (odd)
            --hi;
        else
            ++lo;
    }
}

/// Calls `visit(a, b, c)` with the vertex numbers of every whole triangle of the buffer, 16-bit or 32-bit
/// indices alike; a trailing part of a triangle and a triangle naming a vertex past the buffer's are skipped.
template <class Visit>
void forEachTriangle(const IMeshBuffer& buffer, Visit&& visit)
{
    visitIndexType(buffer.getIndexType(),
                   [&]<class Index>(VertexTag<Index>)
                   {
                       const auto* indices = static_cast<const Index*>(buffer.getIndices());
                       const std::span<const Index> list(indices, indices ? buffer.getIndexCount() : 0);
                       forEachTriangle(list, buffer.getVertexCount(),
                                       [&](u32, u32 a, u32 b, u32 c) { visit(a, b, c); });
                   });
}

} // namespace kel::scene
