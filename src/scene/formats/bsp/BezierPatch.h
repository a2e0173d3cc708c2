#pragma once

#include "kel/core/math.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/video/SVertex.h"
#include "scene/formats/bsp/BSPFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kel::scene::quake3
{

/// A vertex during tessellation, in engine axes (y up) and double precision; colour channels 0 to 1.
struct SPatchVertex
{
    f64 position[3] = {};
    f64 normal[3] = {};
    /// Red, green, blue, alpha.
    f32 color[4] = {0, 0, 0, 1};
    f64 texCoords[2] = {};
    f64 texCoords2[2] = {};

    /// The quadratic bezier point of p0, p1, p2 at `t`; the normal is not normalised.
    static SPatchVertex getInterpolatedQuadratic(const SPatchVertex& p0, const SPatchVertex& p1, const SPatchVertex& p2,
                                                 f64 t);
};

// Both conversions run for every vertex of a level, so they are defined here, where the builders can inline
// them.

/// `v` scaled to length 1 unless it is zero.
template <class T>
void normalizeInPlace(T (&v)[3])
{
    const T length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0)
        for (T& component : v)
            component /= length;
}

/// A colour channel of 0 to 1 as a byte, rounded half up: floor(value x 255 + 0.5), saturated, low 8 bits.
inline u32 colorChannel(f32 value)
{
    const f32 scaled = value * 255.0f + 0.5f;
    // The floor by truncation wherever the truncation is defined (also false for NaN): the library's result
    // without its call.
    if (scaled > -2147483648.0f && scaled < 2147483648.0f)
    {
        s32 whole = s32(scaled);
        if (f32(whole) > scaled)
            --whole;
        return u32(whole) & 0xFF;
    }
    return u32(core::saturatingCast<s32>(std::floor(scaled))) & 0xFF;
}

/// A file vertex in engine axes (y and z exchanged), the normal of length 1 unless it is zero, red, green and
/// blue multiplied by `colorMultiplier` and limited to 0 .. 255.
inline SPatchVertex toPatchVertex(const SBSPVertex& record, s32 colorMultiplier)
{
    SPatchVertex vertex;
    const f32* p = record.position;
    const f32* n = record.normal;
    vertex.position[0] = p[0], vertex.position[1] = p[2], vertex.position[2] = p[1];
    vertex.normal[0] = n[0], vertex.normal[1] = n[2], vertex.normal[2] = n[1];
    normalizeInPlace(vertex.normal);
    for (int i = 0; i < 2; ++i)
    {
        vertex.texCoords[i] = record.surfaceCoords[i];
        vertex.texCoords2[i] = record.lightmapCoords[i];
    }
    for (int i = 0; i < 3; ++i)
        vertex.color[i] = f32(std::clamp<s64>(s64(record.color[i]) * colorMultiplier, 0, 255)) / 255.0f;
    vertex.color[3] = f32(record.color[3]) / 255.0f;
    return vertex;
}

/// The vertex rounded to the engine's record; the normal scaled to length 1 unless it is zero.
inline video::SVertexTwoCoords toVertexTwoCoords(const SPatchVertex& vertex)
{
    video::SVertexTwoCoords out;
    out.position.set(f32(vertex.position[0]), f32(vertex.position[1]), f32(vertex.position[2]));
    f32 normal[3] = {f32(vertex.normal[0]), f32(vertex.normal[1]), f32(vertex.normal[2])};
    normalizeInPlace(normal);
    out.normal.set(normal[0], normal[1], normal[2]);
    out.texCoords.set(f32(vertex.texCoords[0]), f32(vertex.texCoords[1]));
    out.texCoords2.set(f32(vertex.texCoords2[0]), f32(vertex.texCoords2[1]));
    out.color.color = colorChannel(vertex.color[3]) << 24 | colorChannel(vertex.color[0]) << 16 |
                      colorChannel(vertex.color[1]) << 8 | colorChannel(vertex.color[2]);
    return out;
}

/// Makes room for `extra` more elements, doubling the storage when it grows, so that filling a buffer face by
/// face copies each element a bounded number of times.
template <class T>
void reserveMore(core::array<T>& elements, u32 extra)
{
    const u64 needed = u64(elements.size()) + extra;
    if (needed > elements.capacity())
        elements.reallocate(u32(std::min<u64>(std::max<u64>(needed, u64(elements.capacity()) * 2), 0xFFFFFFFFu)));
}

/// Gives the buffer that receives the next `vertexCount` vertices: the current one while they fit its 16-bit
/// indices, else a new one of the same material.
using BufferForVertices = std::function<CMeshBuffer<video::SVertexTwoCoords>&(u32 vertexCount)>;

/// The tessellator of biquadratic patches. Its column storage is reused from one sub-patch to the next.
class SBezier
{
public:
    /// The vertices one sub-patch adds at `level`.
    static u32 subPatchVertices(s32 level) { return u32(level + 1) * u32(level + 1); }

    /// Tessellates a control grid of `width` x `height` points (row by row) as its 3 x 3 sub-patches, which
    /// share their borders, each into (level + 1)^2 vertices and 2 level^2 triangles. A grid narrower or
    /// lower than 3 adds nothing; an even one uses its first odd number of rows and columns. `level` is 1 to
    /// 255.
    void tessellatePatch(const SBSPVertex* points, s32 width, s32 height, s32 level, s32 colorMultiplier,
                         const BufferForVertices& bufferFor);

    /// Appends the sub-patch in `control` at `level` to the buffer.
    void tessellate(s32 level, CMeshBuffer<video::SVertexTwoCoords>& buffer);

    /// The current sub-patch's control points: entry 3k + i is row k, column i.
    SPatchVertex control[9];

private:
    std::vector<SPatchVertex> column_[3];
};

} // namespace kel::scene::quake3
