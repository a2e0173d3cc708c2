/*
 * Turns a curved face's control grid into triangles by evaluating quadratic bezier curves in two
 * passes. tessellatePatch converts each 3 x 3 window of the grid into `control` and calls
 * tessellate with a buffer chosen by bufferFor. tessellate runs curves down the three columns,
 * then across them, and appends the result. Both work arrays are overwritten per sub-patch, so one
 * object cannot serve two tessellations at once.
 */
#include "scene/formats/bsp/BezierPatch.h"

#include "kel/core/math.h"

#include <algorithm>
#include <cmath>

namespace kel::scene::quake3
{
namespace
{

template <class T, size_t N>
void interpolate(T (&out)[N], const T (&a)[N], const T (&b)[N], const T (&c)[N], T w0, T w1, T w2)
{
    for (size_t i = 0; i < N; ++i)
        out[i] = w0 * a[i] + w1 * b[i] + w2 * c[i];
}

} // namespace

SPatchVertex SPatchVertex::getInterpolatedQuadratic(const SPatchVertex& p0, const SPatchVertex& p1,
                                                    const SPatchVertex& p2, f64 t)
{
    SPatchVertex out;
    // The weights sum to 1: at t = 0.5 they are 0.25, 0.5 and 0.25.
    const f64 w0 = (1 - t) * (1 - t), w1 = 2 * t * (1 - t), w2 = t * t;
    interpolate(out.position, p0.position, p1.position, p2.position, w0, w1, w2);
    interpolate(out.normal, p0.normal, p1.normal, p2.normal, w0, w1, w2);
    interpolate(out.texCoords, p0.texCoords, p1.texCoords, p2.texCoords, w0, w1, w2);
    interpolate(out.texCoords2, p0.texCoords2, p1.texCoords2, p2.texCoords2, w0, w1, w2);

    // The colour weights are clamped to the curve's ends.
    const f32 tf = f32(t);
    // These starting weights serve t of 1 and above, so the end colour is exactly p2's.
    f32 c0 = 0, c1 = 0, c2 = 1;
    if (tf < 0.0f)
        c0 = 1, c2 = 0;
    else if (tf < 1.0f)
        c0 = (1 - tf) * (1 - tf), c1 = 2 * tf * (1 - tf), c2 = tf * tf;
    interpolate(out.color, p0.color, p1.color, p2.color, c0, c1, c2);
    return out;
}

void SBezier::tessellatePatch(const SBSPVertex* points, s32 width, s32 height, s32 level, s32 colorMultiplier,
                              const BufferForVertices& bufferFor)
{
    // Neighbouring windows start two points apart and share a border: width 5 gives 2 across,
    // width 4 gives 1.
    const s32 across = width > 0 && height > 0 ? (width - 1) / 2 : 0;
    const s32 down = width > 0 && height > 0 ? (height - 1) / 2 : 0;
    for (s32 r = 0; r < down; ++r)
        for (s32 c = 0; c < across; ++c)
        {
            for (s32 k = 0; k < 3; ++k)
                for (s32 i = 0; i < 3; ++i)
                    control[3 * k + i] = toPatchVertex(points[(2 * r + k) * width + 2 * c + i], colorMultiplier);
            tessellate(level, bufferFor(subPatchVertices(level)));
        }
}

void SBezier::tessellate(s32 level, CMeshBuffer<video::SVertexTwoCoords>& buffer)
{
    const u32 side = u32(level) + 1;
    const f64 step = 1.0 / level;
    for (auto& points : column_)
        points.resize(side);
    for (u32 j = 0; j < side; ++j)
        for (u32 i = 0; i < 3; ++i)
            column_[i][j] =
                SPatchVertex::getInterpolatedQuadratic(control[i], control[i + 3], control[i + 6], j * step);

    // Taken before the arrays grow, as the new data starts here; the pointers are fetched after
    // setSize, which may move the storage.
    const u32 base = buffer.vertices.size(), firstIndex = buffer.indices.size();
    reserveMore(buffer.vertices, side * side);
    reserveMore(buffer.indices, 6 * u32(level) * u32(level));
    buffer.vertices.setSize(base + side * side);
    buffer.indices.setSize(firstIndex + 6 * u32(level) * u32(level));
    video::SVertexTwoCoords* vertex = buffer.vertices.pointer() + base;
    for (u32 j = 0; j < side; ++j)
        for (u32 k = 0; k < side; ++k)
            *vertex++ = toVertexTwoCoords(
                SPatchVertex::getInterpolatedQuadratic(column_[0][j], column_[1][j], column_[2][j], k * step));

    u16* index = buffer.indices.pointer() + firstIndex;
    for (u32 c = 0; c < u32(level); ++c)
        for (u32 r = 0; r < u32(level); ++r)
        {
            // At level 2 in an empty buffer, side is 3 and the first cell gives 0, 3, 4 and 0, 4,
            // 1. Corners must stay below 65536 to survive the u16 cast.
            const u32 a = base + r * side + c;
            for (u32 corner : {a, a + side, a + side + 1, a, a + side + 1, a + 1})
                *index++ = u16(corner);
        }
}

} // namespace kel::scene::quake3
