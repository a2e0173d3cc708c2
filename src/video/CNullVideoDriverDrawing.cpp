/*
 * Breaks larger shapes down into simpler calls: boxes, outlines and polygons become lines, image
 * batches become single images, and triangles and mesh buffers become indexed primitive lists. A
 * mesh buffer goes first to its hardware link and falls back to the list call when it has none. At
 * the bottom, the base list call only adds to primitivesDrawn_, so putting pixels on screen is
 * left to a driver's overrides. Methods that make several such calls in a row hold a reference to
 * the driver, so that it outlives a call that drops the last outside one. No material or transform
 * is set here; callers set them first.
 */
#include "video/CNullVideoDriver.h"

#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/scene/IMeshBuffer.h"

#include <cmath>

// The composite drawing calls every driver inherits, built from the primitive ones through the interface.
namespace kel::video
{
namespace
{

/// Beyond this many vertices 16-bit indices cannot reach them all.
constexpr u32 Most16BitVertices = 65536;

SColor white() { return SColor(0xFFFFFFFF); }

} // namespace

void CNullVideoDriver::drawVertexPrimitiveList(const void*, u32 vertexCount, const void*, u32 primitiveCount,
                                               EVertexType, EPrimitiveType, EIndexType indexType)
{
    // Indices 0 to 65535 reach exactly 65536 vertices, so the message starts at 65537. It is only
    // a message: the primitives are still counted.
    if (indexType == INDEX_16_BIT && vertexCount > Most16BitVertices)
        Logging::log("Too many vertices for 16bit index type, render artifacts may occur.", LOG_INFORMATION);
    primitivesDrawn_ += primitiveCount;
}

void CNullVideoDriver::draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                                 u32 primitiveCount, EVertexType vertexType,
                                                 EPrimitiveType primitiveType, EIndexType indexType)
{
    // The qualified name bypasses virtual dispatch, so a driver that overrides only the 3D list
    // call does not get 2D vertices through it.
    CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, primitiveType,
                                              indexType);
}

void CNullVideoDriver::draw3DTriangle(const core::triangle3df& triangle, SColor color)
{
    core::vector3df normal = (triangle.B - triangle.A).crossProduct(triangle.C - triangle.A);
    // A triangle with no area has a zero cross product; it keeps that zero normal instead of
    // dividing by zero.
    if (normal.getLengthSQ() != 0.0f)
        normal /= normal.getLength();
    const SVertex vertices[3] = {
        {triangle.A, normal, color, {0.0f, 0.0f}},
        {triangle.B, normal, color, {0.5f, 1.0f}},
        {triangle.C, normal, color, {1.0f, 0.0f}},
    };
    const u16 indices[3] = {0, 1, 2};
    drawVertexPrimitiveList(vertices, 3, indices, 1, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
}

void CNullVideoDriver::draw3DBox(const core::box3df& box, SColor color)
{
    const RefPtr<IVideoDriver> self(this);
    // The corners from the centre and the half extent, as c + d or c - d on each axis.
    const core::vector3df c = (box.MinEdge + box.MaxEdge) / 2.0f;
    // With MinEdge below MaxEdge this is negative, which makes lo the minimum corner: for 0 to 10
    // on an axis, c is 5, d is -5, lo is 0 and hi is 10.
    const core::vector3df d = c - box.MaxEdge;
    const core::vector3df lo = c + d;
    const core::vector3df hi = c - d;
    // The index encodes the corner: 1 is added for high Y, 2 for high Z and 4 for high X. Corner 5
    // is thus high X, high Y, low Z, and the pairs in the line table rely on this order.
    const core::vector3df e[8] = {
        {lo.X, lo.Y, lo.Z}, {lo.X, hi.Y, lo.Z}, {lo.X, lo.Y, hi.Z}, {lo.X, hi.Y, hi.Z},
        {hi.X, lo.Y, lo.Z}, {hi.X, hi.Y, lo.Z}, {hi.X, lo.Y, hi.Z}, {hi.X, hi.Y, hi.Z},
    };
    // The top face, the bottom face, then the four vertical edges.
    constexpr u8 lines[12][2] = {{5, 1}, {1, 3}, {3, 7}, {7, 5}, {0, 2}, {2, 6},
                                 {6, 4}, {4, 0}, {1, 0}, {3, 2}, {7, 6}, {5, 4}};
    for (const auto& line : lines)
        draw3DLine(e[line[0]], e[line[1]], color);
}

void CNullVideoDriver::draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination)
{
    if (!texture)
        return;
    const core::dimension2d<u32>& size = texture->getOriginalSize();
    draw2DImage(texture, destination, core::rect<s32>(0, 0, s32(size.Width), s32(size.Height)), nullptr, white(),
                false);
}

void CNullVideoDriver::draw2DImage(const ITexture* texture, const core::rect<s32>& destination,
                                   const core::rect<s32>& source, const core::rect<s32>* clip, const SColor* colors,
                                   bool useAlphaChannelOfTexture)
{
    // The base draws unscaled at the corner.
    if (destination.LowerRightCorner.X < destination.UpperLeftCorner.X ||
        destination.LowerRightCorner.Y < destination.UpperLeftCorner.Y)
        return;
    // Only the upper left corner of the destination and the first of the colours are used. A 50 by
    // 50 source sent to a 200 by 200 destination still covers 50 by 50.
    draw2DImage(texture, destination.UpperLeftCorner, source, clip, colors ? colors[0] : white(),
                useAlphaChannelOfTexture);
}

void CNullVideoDriver::draw2DImageBatch(const ITexture* texture, const core::vector2d<s32>& position,
                                        const core::array<core::rect<s32>>& sourceRects,
                                        const core::array<s32>& indices, s32 kerningWidth, const core::rect<s32>* clip,
                                        SColor color, bool useAlphaChannelOfTexture)
{
    const RefPtr<IVideoDriver> self(this);
    core::vector2d<s32> pen = position;
    for (s32 index : indices)
    {
        // An index that names no rectangle draws nothing and moves the pen nowhere.
        if (index < 0 || u32(index) >= sourceRects.size())
            continue;
        const core::rect<s32>& source = sourceRects[u32(index)];
        draw2DImage(texture, pen, source, clip, color, useAlphaChannelOfTexture);
        // The pen moves along X only. From 10, with widths 8 and 6 and a kerning of 1, the images
        // start at 10 and 19 and the pen ends at 26.
        pen.X += source.getWidth() + kerningWidth;
    }
}

void CNullVideoDriver::draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                                        const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clip,
                                        SColor color, bool useAlphaChannelOfTexture)
{
    const RefPtr<IVideoDriver> self(this);
    // The shorter list decides, so five positions with three rectangles draw three images and
    // neither array is read past its end.
    const u32 count = std::min(positions.size(), sourceRects.size());
    for (u32 i = 0; i < count; ++i)
        draw2DImage(texture, positions[i], sourceRects[i], clip, color, useAlphaChannelOfTexture);
}

void CNullVideoDriver::draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip)
{
    draw2DRectangle(area, color, color, color, color, clip);
}

void CNullVideoDriver::draw2DRectangleOutline(const core::rect<s32>& area, SColor color)
{
    const RefPtr<IVideoDriver> self(this);
    const core::vector2d<s32>& upperLeft = area.UpperLeftCorner;
    const core::vector2d<s32>& lowerRight = area.LowerRightCorner;
    const core::vector2d<s32> upperRight(lowerRight.X, upperLeft.Y);
    const core::vector2d<s32> lowerLeft(upperLeft.X, lowerRight.Y);
    // Each line starts where the one before ended, so the four close the outline.
    draw2DLine(upperLeft, upperRight, color);
    draw2DLine(upperRight, lowerRight, color);
    draw2DLine(lowerRight, lowerLeft, color);
    draw2DLine(lowerLeft, upperLeft, color);
}

void CNullVideoDriver::draw2DPolygon(core::vector2d<s32> center, f32 radius, SColor color, s32 vertexCount)
{
    const RefPtr<IVideoDriver> self(this);
    if (vertexCount < 2)
        return;
    auto corner = [&](s32 i)
    {
        // Corner 0 lies at plus radius on Y, because sine drives X and cosine drives Y. With four
        // vertices and radius 10, the offsets begin (0, 10), (10, 0), (0, -10). The early return
        // above keeps the divisor from being zero.
        const f32 angle = (f32(i) / f32(vertexCount)) * 6.2831855f;
        return core::vector2d<s32>(center.X + core::saturatingCast<s32>(radius * std::sin(angle)),
                                   center.Y + core::saturatingCast<s32>(radius * std::cos(angle)));
    };
    const core::vector2d<s32> first = corner(0);
    core::vector2d<s32> previous = first;
    for (s32 i = 1; i < vertexCount; ++i)
    {
        const core::vector2d<s32> current = corner(i);
        draw2DLine(current, previous, color);
        previous = current;
    }
    // The loop draws one line fewer than there are corners; this one closes the shape. With two
    // vertices it draws the same segment again.
    draw2DLine(previous, first, color);
}

void CNullVideoDriver::drawMeshBuffer(const scene::IMeshBuffer* meshBuffer)
{
    if (!meshBuffer)
        return;
    // The lookup creates a link on first use, and gives null for a buffer that is too small or
    // whose mapping hints are both never.
    if (SHardwareBufferLink* link = getHardwareBuffer(meshBuffer))
    {
        drawHardwareBuffer(link);
        return;
    }
    // The buffer is asked in this order.
    const void* vertices = meshBuffer->getVertices();
    const u32 vertexCount = meshBuffer->getVertexCount();
    const void* indices = meshBuffer->getIndices();
    const u32 indexCount = meshBuffer->getIndexCount();
    const EVertexType vertexType = meshBuffer->getVertexType();
    const EIndexType indexType = meshBuffer->getIndexType();
    // Indices are taken as a triangle list, and the division drops an incomplete last triangle: 7
    // indices give 2 triangles.
    drawVertexPrimitiveList(vertices, vertexCount, indices, indexCount / 3, vertexType, PRIMITIVE_TRIANGLES, indexType);
}

void CNullVideoDriver::drawMeshBufferNormals(const scene::IMeshBuffer* meshBuffer, f32 length, SColor color)
{
    const RefPtr<IVideoDriver> self(this);
    if (!meshBuffer)
        return;
    const bool normalize = meshBuffer->getMaterial().NormalizeNormals;
    for (u32 i = 0; i < meshBuffer->getVertexCount(); ++i)
    {
        core::vector3df normal = meshBuffer->getNormal(i);
        // Without the material's flag, the line length also scales with the stored normal: a
        // normal of length 2 drawn with length 5 gives a line of 10, or 5 once normalized. A zero
        // normal stays zero and its line has no extent.
        if (normalize && normal.getLengthSQ() != 0.0f)
            normal /= normal.getLength();
        const core::vector3df& position = meshBuffer->getPosition(i);
        draw3DLine(position, position + normal * length, color);
    }
}

} // namespace kel::video
