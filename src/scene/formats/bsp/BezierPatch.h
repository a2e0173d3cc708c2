#pragma once

#include "kel/scene/CMeshBuffer.h"
#include "kel/video/SVertex.h"
#include "scene/formats/bsp/BSPFile.h"

#include <algorithm>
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

/// A file vertex in engine axes (y and z exchanged), the normal of length 1 unless it is zero, red, green and
/// blue multiplied by `colorMultiplier` and limited to 0 .. 255.
SPatchVertex toPatchVertex(const SBSPVertex& record, s32 colorMultiplier);
/// The vertex rounded to the engine's record; the normal scaled to length 1 unless it is zero.
video::SVertexTwoCoords toVertexTwoCoords(const SPatchVertex& vertex);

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
