/*
 * Draws images, shaded rectangles, 3D lines and stencil shadows without going through the
 * material's choice of renderer. Images are blitted straight to the render surface, while
 * rectangles, lines and shadow volumes go through the vertex pipeline with a renderer of fixed
 * table index. Shadows need an order: drawStencilShadowVolume counts each volume into the stencil
 * buffer, then drawStencilShadow blends a colour over the counted pixels and clears the counts.
 * The volume step changes the kept material and the current renderer, so ordinary drawing needs a
 * new setMaterial afterwards.
 */
#include "CCorvidTexture.h"
#include "CCorvidVideoDriver.h"
#include "video/image/Blitter.h"
#include "video/image/PixelFormats.h"

#include <cmath>

namespace kel::video
{
namespace
{

// Indices into the driver's renderer table. Each must also be listed in RendererOrder, or
// prepareRenderer returns null and the draw is skipped.
constexpr u32 RendererWire = 7;
constexpr u32 RendererShadedRectangle = 19;
constexpr u32 RendererStencilShadow = 23;

} // namespace

void CCorvidVideoDriver::draw2DImage(const ITexture* texture, const core::rect<s32>& destination,
                                     const core::rect<s32>& source, const core::rect<s32>* clip, const SColor* colors,
                                     bool useAlphaChannelOfTexture)
{
    IImage* image = drawableImage(texture);
    if (!image)
        return;
    // Only the clip rectangle is passed along, so the view port does not limit an image.
    stretchBlit(useAlphaChannelOfTexture ? EBO_ALPHA_BLEND : EBO_COPY, renderSurface_.get(), destination, source, image,
                colors ? colors[0].color : 0, clip);
}

void CCorvidVideoDriver::draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor upperRight,
                                         SColor lowerLeft, SColor lowerRight, const core::rect<s32>* clip)
{
    core::rect<s32> r = area;
    if (clip)
        r.clipAgainst(*clip);
    else if (r.LowerRightCorner.X < r.UpperLeftCorner.X)
        return;
    if (r.LowerRightCorner.Y < r.UpperLeftCorner.Y)
        return;
    ICorvidTriangleRenderer* renderer = prepareRenderer(RendererShadedRectangle);
    if (!renderer)
        return;

    // Into the view port's normalized coordinates; the corners are not moved by its left and top edges.
    const s32 halfWidth = viewPort_.getWidth() / 2, halfHeight = viewPort_.getHeight() / 2;
    const s32 upperHalf = viewPort_.getHeight() - halfHeight;
    auto corner = [&](s32 x, s32 y, SColor color)
    {
        SCorvidClipVertex v;
        // With a 640 by 480 view port, x = 0 and 640 give -1 and 1, while y = 0 and 480 give 1 and
        // -1. The subtraction is done in 64 bits so that extreme coordinates cannot overflow.
        v.position[0] = f32(s64(x) - halfWidth) / f32(halfWidth);
        v.position[1] = f32(s64(upperHalf) - y) / f32(halfHeight);
        v.position[2] = 0.0f;
        v.position[3] = 1.0f;
        colorChannels(color, v.color);
        // Comes last because it projects a vertex inside all planes, which reads both position and
        // colour.
        pipeline_.classify(v);
        return v;
    };
    const SCorvidClipVertex v0 = corner(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, upperLeft);
    const SCorvidClipVertex v1 = corner(r.LowerRightCorner.X, r.UpperLeftCorner.Y, upperRight);
    const SCorvidClipVertex v2 = corner(r.LowerRightCorner.X, r.LowerRightCorner.Y, lowerRight);
    const SCorvidClipVertex v3 = corner(r.UpperLeftCorner.X, r.LowerRightCorner.Y, lowerLeft);
    // The two triangles share the diagonal from upper left to lower right, so they cover the
    // rectangle and their colours agree along it.
    pipeline_.drawPlain(*renderer, v0, v1, v2);
    pipeline_.drawPlain(*renderer, v0, v2, v3);
}

void CCorvidVideoDriver::draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color)
{
    ICorvidTriangleRenderer* renderer = prepareRenderer(RendererWire);
    if (!renderer)
        return;
    f32 channels[4];
    colorChannels(color, channels);
    // The matrix includes the world transformation, so the end points are in the space of the
    // current world matrix.
    pipeline_.drawLine(*renderer, transforms_[SLOT_WORLD_VIEW_PROJECTION], start, end, channels);
}

void CCorvidVideoDriver::drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool, u32)
{
    ICorvidTriangleRenderer* renderer = prepareRenderer(RendererStencilShadow);
    if (!renderer)
        return;
    currentRenderer_ = renderer;
    // Stays until the next material: depth tested, not written, unlit, faces of one side a pass.
    material_.ZBuffer = COMPARISON_LESS_EQUAL;
    material_.MaterialType = MATERIAL_SOLID;
    material_.Lighting = false;
    material_.ZWriteEnable = false;
    // Set for every volume, because the second pass of the one before leaves the two culling flags
    // the other way round.
    material_.BackfaceCulling = true;
    material_.FrontfaceCulling = false;
    // Reset before drawState reads it, so that sphere maps and light vectors of the last material
    // do not carry over.
    choice_ = SCorvidRendererChoice();
    choice_.index = RendererStencilShadow;
    switches_ &= ~u32(SWITCH_TEXTURE_STAGE);

    const u32 count = triangles.size();
    const SCorvidDrawState state = drawState();
    for (f32 pass : {1.0f, 2.0f})
    {
        // The first pass draws the front faces and this one the back faces; parameter 1 tells the
        // renderer which pass is running.
        if (pass == 2.0f)
        {
            material_.BackfaceCulling = false;
            material_.FrontfaceCulling = true;
        }
        renderer->setParam(0, 0.0f);
        renderer->setParam(1, pass);
        renderer->setParam(2, 0.0f);
        // Both passes count, so a volume of 12 positions adds 4 triangles twice, 8 in all.
        primitivesDrawn_ += count / 3;
        pipeline_.drawPositions(*renderer, material_, state, triangles.pointer(), count);
    }
}

void CCorvidVideoDriver::drawStencilShadow(bool, SColor upperLeft, SColor, SColor, SColor)
{
    if (!stencilBuffer_)
        return;
    u32* stencil = stencilBuffer_->lock();
    // One index walks both buffers and pixels are read as 32-bit words, so size and format must
    // match. Otherwise nothing is shaded, but the counts are still cleared below.
    if (renderSurface_ && stencil && renderSurface_->getColorFormat() == A8R8G8B8 &&
        renderSurface_->getDimension() == stencilBuffer_->getSize())
    {
        auto* pixels = static_cast<u32*>(renderSurface_->lock());
        const size_t count = size_t(renderSurfaceSize_.Width) * renderSurfaceSize_.Height;
        // The pixels of a row follow each other without gaps, as the stencil values do.
        if (pixels)
            for (size_t i = 0; i < count; ++i)
                if (stencil[i] > 1)
                    pixels[i] = pixel::blendByAlpha(pixels[i], upperLeft.color);
        renderSurface_->unlock();
    }
    // Cleared whatever the caller asks: the next volume counts from nothing.
    stencilBuffer_->clear();
}

} // namespace kel::video
