#pragma once

#include "video/image/CImage.h"
#include "video/software/corvid/CCorvidTexture.h"
#include "video/software/corvid/ICorvidTriangleRenderer.h"

#include "Images.h"

namespace kel::video::test
{

/// A render target with its depth and stencil buffers.
struct SCorvidScene
{
    explicit SCorvidScene(u32 width = 8, u32 height = 8, u32 fill = 0)
        : target(kel::test::makeImage(A8R8G8B8, width, height, fill)),
          depth(adopt(createCorvidDepthBuffer({width, height}))),
          stencil(adopt(createCorvidStencilBuffer({width, height})))
    {
    }

    /// The renderer of table index `index`, drawing into the target.
    RefPtr<ICorvidTriangleRenderer> renderer(u32 index, bool withDepth = true) const
    {
        auto result = adopt(createCorvidRenderer(index, withDepth ? depth.get() : nullptr, stencil.get()));
        if (result)
            result->setRenderTarget(target.get(), core::rect<s32>(0, 0, s32(width()), s32(height())));
        return result;
    }

    u32 width() const { return target->getDimension().Width; }
    u32 height() const { return target->getDimension().Height; }
    u32& pixel(u32 x, u32 y) const { return static_cast<u32*>(target->lock())[y * width() + x]; }
    f32& depthAt(u32 x, u32 y) const { return static_cast<f32*>(depth->lock())[y * width() + x]; }
    u32& stencilAt(u32 x, u32 y) const { return static_cast<u32*>(stencil->lock())[y * width() + x]; }

    RefPtr<CImage> target;
    RefPtr<ICorvidDepthBuffer> depth;
    RefPtr<ICorvidStencilBuffer> stencil;
};

/// FNV-1a over 32-bit words, byte order fixed so that every machine agrees; `hash` is the value so far.
inline u64 hashWords(const u32* words, size_t count, u64 hash = 0xCBF29CE484222325ull)
{
    for (size_t i = 0; i < count; ++i)
        for (u32 shift = 0; shift < 32; shift += 8)
            hash = (hash ^ ((words[i] >> shift) & 0xFF)) * 0x100000001B3ull;
    return hash;
}

/// A texture of one colour.
inline RefPtr<CCorvidTexture> uniformTexture(u32 color, u32 width = 4, u32 height = 4, u32 flags = 0)
{
    auto image = kel::test::makeImage(A8R8G8B8, width, height, color);
    return makeRef<CCorvidTexture>(image.get(), "uniform", flags);
}

/// A screen vertex at (x, y) with 1/w = iw, colour (a, r, g, b) and texture coordinates 0, all premultiplied.
inline SCorvidVertex vertex(f32 x, f32 y, f32 iw = 1.0f, const f32 (&color)[4] = {1.0f, 1.0f, 1.0f, 1.0f})
{
    SCorvidVertex v;
    v.x = x;
    v.y = y;
    v.iw = iw;
    for (u32 i = 0; i < 4; ++i)
        v.color[i] = color[i] * iw;
    return v;
}

/// Two triangles over the whole target.
inline void drawFullScreen(ICorvidTriangleRenderer& renderer, u32 width, u32 height, f32 iw = 1.0f,
                           const f32 (&color)[4] = {1.0f, 1.0f, 1.0f, 1.0f}, const f32 (&light)[3] = {0, 0, 0})
{
    SCorvidVertex v[4] = {vertex(0, 0, iw, color), vertex(f32(width), 0, iw, color),
                          vertex(f32(width), f32(height), iw, color), vertex(0, f32(height), iw, color)};
    for (SCorvidVertex& corner : v)
        for (u32 i = 0; i < 3; ++i)
            corner.light[i] = light[i] * iw;
    renderer.drawTriangle(v[0], v[1], v[2]);
    renderer.drawTriangle(v[0], v[2], v[3]);
}

} // namespace kel::video::test
