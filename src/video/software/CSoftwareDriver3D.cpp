/*
 * Turns vertex lists and 3D lines into screen triangles for the current renderer. Fans are
 * unrolled into triangle lists and lines become thin triangles, so both end in
 * drawIndexedTriangles. That tests each triangle against five view planes in object space and
 * collects the corners of those wholly inside; drawAccepted then projects them in batches. The
 * corner, point and index arrays are members reused from call to call, and the matrices, viewport,
 * texture and renderer must be set beforehand.
 */
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "video/software/CSoftwareDriver.h"

#include <cmath>

namespace kel::video
{
namespace
{

/// Vertices one call hands to a renderer at most: its indices are 16-bit running numbers.
constexpr u32 MaxScreenVertices = 0xFFFE;

// A plane whose distance is positive on the outer side. With all fields zero the distance is 0
// everywhere, so such a plane rejects nothing.
struct SPlane
{
    f32 normal[3] = {};
    f32 d = 0;

    f32 distance(const core::vector3df& p) const { return normal[0] * p.X + normal[1] * p.Y + normal[2] * p.Z + d; }
};

/// The near, left, right, bottom and top planes of the view volume of `m` (projection times view), outward
/// normals of unit length, in the object space of `world`.
void viewPlanes(const core::matrix4& m, const core::matrix4& world, SPlane (&planes)[5])
{
    // A point is inside when its clip coordinates satisfy z >= 0, -w <= x <= w and -w <= y <= w.
    // Each row holds the coefficients of one such condition, written as a value that is not
    // negative inside. There is no far plane, so distance alone rejects nothing.
    const f32 rows[5][4] = {
        {m[2], m[6], m[10], m[14]},
        {m[3] + m[0], m[7] + m[4], m[11] + m[8], m[15] + m[12]},
        {m[3] - m[0], m[7] - m[4], m[11] - m[8], m[15] - m[12]},
        {m[3] + m[1], m[7] + m[5], m[11] + m[9], m[15] + m[13]},
        {m[3] - m[1], m[7] - m[5], m[11] - m[9], m[15] - m[13]},
    };
    // `a` leads from world to object space and `b` back again. If the world matrix has no inverse,
    // `a` falls back to the matrix itself, whose inverse fails too, and `b` becomes zero: all
    // planes are then zero and every triangle with valid indices passes.
    core::matrix4 a = world;
    if (!world.getInverse(a))
        a = world;
    core::matrix4 b;
    if (!a.getInverse(b))
        for (u32 i = 0; i < 16; ++i)
            b[i] = 0;
    for (u32 k = 0; k < 5; ++k)
    {
        const f32 length = std::sqrt(rows[k][0] * rows[k][0] + rows[k][1] * rows[k][1] + rows[k][2] * rows[k][2]);
        // The minus sign turns the normals outward. With identity matrices the right plane's row
        // is (-1, 0, 0, 1), which gives the normal (1, 0, 0) and d = -1; a point at x = 3 is then
        // at distance 3 - 1 = 2, outside.
        const f32 scale = length == 0 ? 0 : -1.0f / length;
        const f32 n[3] = {rows[k][0] * scale, rows[k][1] * scale, rows[k][2] * scale};
        const f32 d = rows[k][3] * scale;
        // The point of the plane nearest the origin. Moved into object space as `q`, it fixes the
        // new d once the normal has been transformed.
        const f32 p[3] = {n[0] * -d, n[1] * -d, n[2] * -d};
        const f32 q[3] = {a[0] * p[0] + a[4] * p[1] + a[8] * p[2] + a[12],
                          a[1] * p[0] + a[5] * p[1] + a[9] * p[2] + a[13],
                          a[2] * p[0] + a[6] * p[1] + a[10] * p[2] + a[14]};
        SPlane& plane = planes[k];
        // Normals go through the transpose of the object-to-world matrix, not through `a`, so that
        // they stay perpendicular to the plane under uneven scaling.
        plane.normal[0] = b[0] * n[0] + b[1] * n[1] + b[2] * n[2] + b[3];
        plane.normal[1] = b[4] * n[0] + b[5] * n[1] + b[6] * n[2] + b[7];
        plane.normal[2] = b[8] * n[0] + b[9] * n[1] + b[10] * n[2] + b[11];
        plane.d = -(q[0] * plane.normal[0] + q[1] * plane.normal[1] + q[2] * plane.normal[2]);
    }
}

/// 32767 / w as a depth: saturated, so that geometry nearer than w = 1 stays nearest instead of wrapping.
s16 depthOf(f32 reciprocal) { return s16(std::clamp(core::saturatingCast<s32>(32767 * reciprocal), -32768, 32767)); }

// Keeps the top bit of alpha and the top five bits of red, green and blue. 0xFFFF8040 becomes
// 0x8000 + 0x7C00 + 0x0200 + 0x0008 = 0xFE08.
u16 toA1R5G5B5(u32 c)
{
    return u16(((c >> 16) & 0x8000) | ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
}

} // namespace

// Takes 16-bit indices only. The index array must hold primitiveCount + 1 entries for a line
// strip, primitiveCount for a loop, two per line, primitiveCount + 2 for a fan and three per
// triangle. Other primitive types draw nothing.
void CSoftwareDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexData,
                                              u32 primitiveCount, EVertexType vertexType, EPrimitiveType primitiveType,
                                              EIndexType indexType)
{
    if (indexType == INDEX_32_BIT)
    {
        Logging::log("Software driver can not render 32bit buffers", LOG_ERROR);
        return;
    }
    if (indexType != INDEX_16_BIT || !vertices || !indexData || primitiveCount == 0 || vertexType > VERTEX_TANGENTS)
        return;
    if (!checkPrimitiveCount(primitiveCount))
        return;
    const u8* bytes = static_cast<const u8*>(vertices);
    const u32 stride = getVertexPitch(vertexType);
    const u16* indices = static_cast<const u16*>(indexData);
    // Every vertex type is read through its leading SVertex part, stepping by the size of the full
    // record.
    const auto at = [&](u16 i) { return reinterpret_cast<const SVertex*>(bytes + size_t(i) * stride); };
    const auto line = [&](u16 from, u16 to)
    {
        // A line with an index beyond the vertices is skipped, and the others are still drawn.
        if (from < vertexCount && to < vertexCount)
            draw3DLine(at(from)->position, at(to)->position, at(from)->color);
    };
    switch (primitiveType)
    {
    case PRIMITIVE_LINE_STRIP:
        for (u32 k = 0; k < primitiveCount; ++k)
            line(indices[k], indices[k + 1]);
        break;
    case PRIMITIVE_LINE_LOOP:
        for (u32 k = 0; k + 1 < primitiveCount; ++k)
            line(indices[k], indices[k + 1]);
        // Closes the loop: four primitives draw 0-1, 1-2, 2-3 and finally 3-0.
        line(indices[primitiveCount - 1], indices[0]);
        break;
    case PRIMITIVE_LINES:
        for (u32 k = 0; k < primitiveCount; ++k)
            line(indices[2 * k], indices[2 * k + 1]);
        break;
    case PRIMITIVE_TRIANGLE_FAN:
    {
        core::array<u16> fan(primitiveCount * 3);
        for (u32 k = 0; k < primitiveCount; ++k)
        {
            // Triangle k is made of the entries 0, k + 1 and k + 2, so all share the first vertex.
            fan.push_back(indices[0]);
            fan.push_back(indices[k + 1]);
            fan.push_back(indices[k + 2]);
        }
        drawIndexedTriangles(bytes, stride, vertexCount, fan.pointer(), primitiveCount);
        break;
    }
    case PRIMITIVE_TRIANGLES:
        drawIndexedTriangles(bytes, stride, vertexCount, indices, primitiveCount);
        break;
    default:
        break;
    }
}

void CSoftwareDriver::drawIndexedTriangles(const u8* vertices, u32 stride, u32 vertexCount, const u16* indices,
                                           u32 triangleCount)
{
    if (!renderSurface_ || !zBuffer_ || triangleCount == 0)
        return;
    SPlane planes[5];
    viewPlanes(transforms_[TRANSFORM_PROJECTION] * transforms_[TRANSFORM_VIEW], transforms_[TRANSFORM_WORLD], planes);
    accepted_.clear();
    for (u32 t = 0; t < triangleCount; ++t)
    {
        const SVertex* corners[3];
        bool inside = true;
        for (u32 k = 0; k < 3 && inside; ++k)
        {
            const u16 index = indices[3 * t + k];
            // A bad index drops just this triangle. It also ends the loop with later corners
            // unset, which the plane test below never reads because it checks `inside` first.
            inside = index < vertexCount;
            corners[k] = inside ? reinterpret_cast<const SVertex*>(vertices + size_t(index) * stride) : nullptr;
        }
        for (const SPlane& plane : planes)
            for (u32 k = 0; k < 3 && inside; ++k)
                inside = !(plane.distance(corners[k]->position) > 0.000001f);
        if (!inside)
            continue;
        // A full batch is drawn, and the next one begins, so that no triangle of a long call is lost.
        if (accepted_.size() + 3 > MaxScreenVertices)
        {
            drawAccepted(accepted_);
            accepted_.clear();
        }
        for (const SVertex* corner : corners)
            accepted_.push_back(corner);
    }
    drawAccepted(accepted_);
}

void CSoftwareDriver::drawAccepted(const core::array<const SVertex*>& accepted)
{
    const u32 count = accepted.size();
    if (count == 0)
        return;
    // The base class is told of the accepted triangles only, batch by batch.
    CNullVideoDriver::drawVertexPrimitiveList(accepted.pointer(), count, nullptr, count / 3, VERTEX_STANDARD,
                                              PRIMITIVE_TRIANGLES, INDEX_16_BIT);
    if (screenPoints_.size() < count)
        screenPoints_.setSize(count);
    // The indices are simply 0, 1, 2 and so on, as each corner has its own screen point. The array
    // only grows, so later batches reuse what is there.
    while (screenIndices_.size() < count)
        screenIndices_.push_back(u16(screenIndices_.size()));

    // Stays 0 by 0 without a texture, which makes all texture coordinates 0.
    core::dimension2d<u32> textureSize;
    if (currentTexture_ && currentTexture_->getTexture())
        textureSize = currentTexture_->getTexture()->getDimension();
    const f32 tw = f32(textureSize.Width), th = f32(textureSize.Height);
    const core::matrix4 m =
        transforms_[TRANSFORM_PROJECTION] * transforms_[TRANSFORM_VIEW] * transforms_[TRANSFORM_WORLD];
    // NOLINTNEXTLINE(bugprone-integer-division): the half sizes are halved as integers, then used as floats
    const f32 hw = f32(viewPortSize_.Width / 2), hh = f32(viewPortSize_.Height / 2);
    for (u32 i = 0; i < count; ++i)
    {
        const SVertex& v = *accepted[i];
        const core::vector3df& p = v.position;
        f32 cx = m[0] * p.X + m[4] * p.Y + m[8] * p.Z + m[12];
        f32 cy = m[1] * p.X + m[5] * p.Y + m[9] * p.Z + m[13];
        const f32 w = m[3] * p.X + m[7] * p.Y + m[11] * p.Z + m[15];
        SScreenVertex& s = screenPoints_[i];
        // The nearest depth, kept if w is 0 and there is nothing to divide by.
        s.Z = 32767;
        if (w != 0)
        {
            const f32 r = 1.0f / w;
            s.Z = depthOf(r);
            cx = cx * r;
            cy = cy * r;
        }
        s.X = core::saturatingCast<s32>(hw * cx + f32(viewPortCenter_.X));
        // Screen Y grows downwards, hence the subtraction; it is done unsigned because signed
        // overflow would be undefined. In a viewport of 640 by 480 at the origin, the projected
        // point (0.5, 0.5) lands at X = 320 + 160 = 480 and Y = 240 - 120 = 120.
        s.Y = s32(u32(viewPortCenter_.Y) - u32(core::saturatingCast<s32>(hh * cy)));
        s.Color = toA1R5G5B5(v.color.color);
        // Texture coordinates are converted to whole texels first and then scaled by 256: 0.5 on a
        // texture 64 texels wide gives 32 * 256 = 8192.
        s.U = s32(u32(core::saturatingCast<s32>(v.texCoords.X * tw)) * 256u);
        s.V = s32(u32(core::saturatingCast<s32>(v.texCoords.Y * th)) * 256u);
    }
    currentRenderer_->drawIndexedTriangleList(screenPoints_.pointer(), s32(count), screenIndices_.pointer(),
                                              s32(count / 3));
}

// Widens the line to one side, along the normal of the plane through the origin and both ends, by
// 0.3 units per unit of thickness. The triangles use the current renderer and pass the same view
// test. As each contains both ends, a line with one end outside the view volume is not drawn at
// all.
void CSoftwareDriver::draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color)
{
    core::vector3df n = start.crossProduct(end);
    if (n.getLengthSQ() == 0)
    {
        // A line through the origin: widen it across the view direction instead, seen in object space.
        const core::matrix4& view = transforms_[TRANSFORM_VIEW];
        core::vector3df ahead(view[2], view[6], view[10]);
        core::matrix4 toObject;
        if (transforms_[TRANSFORM_WORLD].getInverse(toObject))
            toObject.rotateVect(ahead);
        n = (end - start).crossProduct(ahead);
        if (n.getLengthSQ() == 0)
            n = (end - start).crossProduct(core::vector3df(0, 1, 0));
        // The last resort for a line without length or along the Y axis, so that the division
        // below never meets a zero length.
        if (n.getLengthSQ() == 0)
            n = core::vector3df(0, 0, 1);
    }
    const f64 length = std::sqrt(f64(n.getLengthSQ()));
    n = core::vector3df(f32(n.X / length), f32(n.Y / length), f32(n.Z / length));
    const f32 t = material_.Thickness * 0.3f;
    SVertex quad[4];
    quad[0].position = start;
    quad[1].position = end;
    quad[2].position = start + n * t;
    quad[3].position = end + n * t;
    for (SVertex& v : quad)
        v.color = color;
    // Two triangles on the edge from start to end, one widening at the start and one at the end,
    // each in both windings so that backface culling cannot hide the line.
    const u16 indices[] = {0, 1, 2, 0, 2, 1, 0, 1, 3, 0, 3, 1};
    drawIndexedTriangles(reinterpret_cast<const u8*>(quad), sizeof(SVertex), 4, indices, 4);
}

} // namespace kel::video
