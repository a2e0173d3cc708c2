#pragma once

#include "ICorvidBuffer.h"
#include "SCorvidTextureStage.h"
#include "SCorvidVertex.h"
#include "kel/core/rect.h"
#include "kel/video/IImage.h"

namespace kel::video
{

struct SMaterial;

/// Scan-converts projected triangles into an A8R8G8B8 render target, with the depth and stencil buffers of
/// the driver and two texture stages. Rows and columns are kept to the target; a triangle with a coordinate
/// or 1/w that is not finite is skipped.
class ICorvidTriangleRenderer : public virtual IReferenceCounted
{
public:
    /// Holds both buffers (either may be null) for the renderer's whole life.
    ICorvidTriangleRenderer(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);

    /// Holds the target; the viewport is not used by the renderers.
    void setRenderTarget(IImage* target, const core::rect<s32>& viewport);
    /// Chooses the level `lodLevel` (kept to 0..7) of the texture for `stage` (0 or 1). A null texture empties
    /// the stage and keeps the rest of its state.
    void setTexture(u32 stage, ITexture* texture, s32 lodLevel);
    const SCorvidTextureStage& getStage(u32 stage) const { return stages_[stage & 1]; }

    virtual void drawTriangle(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c) = 0;
    /// Draws a line from `a` to `b`; only the wireframe renderer draws one.
    virtual void drawLine(const SCorvidVertex& a, const SCorvidVertex& b);
    virtual void setParam(u32 index, f32 value);
    /// Takes the material's depth comparison (`SMaterial::ZBuffer`).
    virtual void setZCompare(u32 mode);
    virtual void setMaterial(const SMaterial& material);

    /// What a span or line writes into: the target's pixels and, where their sizes agree with it, the buffers.
    struct STarget
    {
        u32* pixels = nullptr;
        f32* depth = nullptr;
        u32* stencil = nullptr;
        s32 width = 0;
        s32 height = 0;
    };

protected:
    STarget lockTarget() const;

    RefPtr<IImage> target_;
    RefPtr<ICorvidDepthBuffer> depthBuffer_;
    RefPtr<ICorvidStencilBuffer> stencilBuffer_;
    SCorvidTextureStage stages_[2];
};

/// The renderer at `index` of the driver's table of 27 (0, 1, 3, 4, 5 and 26 and above are empty: null),
/// with one reference.
ICorvidTriangleRenderer* createCorvidRenderer(u32 index, ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);

/// The renderers of the driver's table, each new with one reference; they hold the buffers (either may be null).
ICorvidTriangleRenderer* createCorvidRendererGouraud(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTexture(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererWire(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTextureNoZWrite(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTextureAdd(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTextureAddNoZWrite(ICorvidDepthBuffer* depth,
                                                                ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererVertexAlpha(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererLightmap(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererLightmapM2(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererLightmapLightM4(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererLightmapM4(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererDetailMap(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererLightmapAdd(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTable18(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTable19(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTextureAlpha(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTextureAlphaNoZWrite(ICorvidDepthBuffer* depth,
                                                                  ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererNormalMap(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererStencilShadow(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTextureBlend(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);
ICorvidTriangleRenderer* createCorvidRendererTable25(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil);

} // namespace kel::video
