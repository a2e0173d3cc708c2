/*
 * Implements the state that all renderers share and combines the pixel, row and depth rules into
 * ten concrete renderers behind factory functions. The setters only store what they are given;
 * whether it fits together is decided at each draw by `lockFrame`, so they may be called in any
 * order. A successful `lockFrame` hands the inner loops raw pointers, limits and masks, valid
 * until `unlockFrame`.
 */
#include "video/software/TriangleRenderer.h"

namespace kel::video
{

void CTriangleRendererState::setRenderTarget(IImage* surface, const core::rect<s32>& viewPort)
{
    surface_ = surface;
    if (!surface)
        return;
    surfaceWidth_ = s32(surface->getDimension().Width);
    surfaceHeight_ = s32(surface->getDimension().Height);
    viewPort_ = viewPort;
}

void CTriangleRendererState::setTexture(IImage* texture)
{
    texture_ = texture;
    if (!texture)
        return;
    textureWidth_ = s32(texture->getDimension().Width);
    textureXMask_ = texture->getDimension().Width - 1;
    textureYMask_ = texture->getDimension().Height - 1;
}

bool CTriangleRendererState::lockFrame(SFrame& frame, bool textured, bool depth)
{
    // All checks come before the first lock, so a false return leaves nothing for the caller to
    // unlock.
    if (!surface_ || surface_->getColorFormat() != A1R5G5B5)
        return false;
    const core::dimension2d<u32>& size = surface_->getDimension();
    if (size.Width == 0 || size.Height == 0)
        return false;
    if (textured && (!texture_ || texture_->getColorFormat() != A1R5G5B5 || texture_->getDimension().Width == 0 ||
                     texture_->getDimension().Height == 0))
        return false;
    // The depth buffer is addressed like the surface, so it must have the surface's size.
    if (depth && (!zBuffer_ || zBuffer_->getSize() != size))
        return false;
    // Drawing never leaves the surface, whatever the view port says.
    frame.viewPort = viewPort_;
    frame.viewPort.clipAgainst(core::rect<s32>(0, 0, s32(size.Width), s32(size.Height)));
    // Rejecting an empty area also gives `fillRow` the ordered limits that `std::clamp` requires.
    if (frame.viewPort.getWidth() <= 0 || frame.viewPort.getHeight() <= 0)
        return false;

    frame.surface = static_cast<u16*>(surface_->lock());
    // Turns bytes into 16-bit pixels: rows of 512 bytes give 256.
    frame.surfacePitch = s32(surface_->getPitch() / 2);
    // Stays null without a depth test, which `fillRow` checks before forming a row pointer.
    if (depth)
        frame.depth = zBuffer_->lock();
    if (textured)
    {
        frame.texels.texels = static_cast<const u16*>(texture_->lock());
        frame.texels.width = s32(texture_->getDimension().Width);
        // A side of 64 gives the mask 63, so column 70 reads 6. A side of 48 would give 47, which
        // can never reach columns 16 to 31; hence the texture's power-of-two image belongs here.
        frame.texels.xMask = texture_->getDimension().Width - 1;
        frame.texels.yMask = texture_->getDimension().Height - 1;
    }
    return true;
}

void CTriangleRendererState::unlockFrame(bool textured, bool depth)
{
    // The pointers need no new check, since `lockFrame` has tested them and drawing does not
    // change them.
    surface_->unlock();
    if (depth)
        zBuffer_->unlock();
    if (textured)
        texture_->unlock();
}

using CTriangleRendererFlat = TTriangleRenderer<PixelFlat, ROW_CLAMPED, DepthTestAndWrite>;
using CTriangleRendererFlatWire = TTriangleRenderer<PixelFlat, ROW_EDGE_POINTS, DepthTestAndWrite>;
using CTriangleRendererGouraud = TTriangleRenderer<PixelGouraud, ROW_CLAMPED, DepthTestAndWrite>;
using CTriangleRendererGouraudWire = TTriangleRenderer<PixelGouraud, ROW_EDGE_POINTS, DepthTestAndWrite>;
using CTriangleRendererTextureFlat = TTriangleRenderer<PixelTexel, ROW_CLAMPED, DepthTestAndWrite>;
using CTriangleRendererTextureFlatWire = TTriangleRenderer<PixelTexel, ROW_EDGE_POINTS, DepthTestAndWrite>;
using CTriangleRendererTextureGouraud = TTriangleRenderer<PixelModulate, ROW_LEFT_CLIP, DepthTestAndWrite>;
using CTriangleRendererTextureGouraudWire = TTriangleRenderer<PixelModulate, ROW_EDGE_POINTS, DepthTestAndWrite>;
using CTriangleRendererTextureGouraudNoZ = TTriangleRenderer<PixelModulate, ROW_LEFT_CLIP, DepthNone>;
using CTriangleRendererTextureGouraudAdd = TTriangleRenderer<PixelAdd, ROW_LEFT_CLIP, DepthTestOnly>;

ITriangleRenderer* createRendererFlat(ISoftwareZBuffer* zBuffer) { return new CTriangleRendererFlat(zBuffer); }
ITriangleRenderer* createRendererFlatWire(ISoftwareZBuffer* zBuffer) { return new CTriangleRendererFlatWire(zBuffer); }
ITriangleRenderer* createRendererGouraud(ISoftwareZBuffer* zBuffer) { return new CTriangleRendererGouraud(zBuffer); }
ITriangleRenderer* createRendererGouraudWire(ISoftwareZBuffer* zBuffer)
{
    return new CTriangleRendererGouraudWire(zBuffer);
}
ITriangleRenderer* createRendererTextureFlat(ISoftwareZBuffer* zBuffer)
{
    return new CTriangleRendererTextureFlat(zBuffer);
}
ITriangleRenderer* createRendererTextureFlatWire(ISoftwareZBuffer* zBuffer)
{
    return new CTriangleRendererTextureFlatWire(zBuffer);
}
// Its row rule continues the unclipped span, so the texture keeps its place when a triangle
// crosses the view port's left side.
ITriangleRenderer* createRendererTextureGouraud(ISoftwareZBuffer* zBuffer)
{
    return new CTriangleRendererTextureGouraud(zBuffer);
}
ITriangleRenderer* createRendererTextureGouraudWire(ISoftwareZBuffer* zBuffer)
{
    return new CTriangleRendererTextureGouraudWire(zBuffer);
}
// The null depth buffer is never touched, because `DepthNone` makes the draw pass false for depth
// to both `lockFrame` and `unlockFrame`.
ITriangleRenderer* createRendererTextureGouraudNoZ() { return new CTriangleRendererTextureGouraudNoZ(nullptr); }
// Since no depth is stored, overlapping triangles in front of the stored depth all add up,
// whatever their order.
ITriangleRenderer* createRendererTextureGouraudAdd(ISoftwareZBuffer* zBuffer)
{
    return new CTriangleRendererTextureGouraudAdd(zBuffer);
}

} // namespace kel::video
