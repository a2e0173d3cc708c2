#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/rect.h"
#include "video/software/SScreenVertex.h"

namespace kel::video
{

class IImage;
class ISoftwareZBuffer;

/// Fills screen-space triangles into a 16-bit A1R5G5B5 surface, one way per material kind.
class ITriangleRenderer : public virtual IReferenceCounted
{
public:
    /// The surface to draw into (shared) and the view port that limits drawing: columns UpperLeft.X <= x <
    /// LowerRight.X, rows likewise. Null lets the surface go and keeps the view port.
    virtual void setRenderTarget(IImage* surface, const core::rect<s32>& viewPort) = 0;
    /// When on, triangles whose vertices run counter-clockwise on the screen are skipped.
    virtual void setBackfaceCulling(bool on = true) = 0;
    /// The A1R5G5B5 image to sample (shared), or null; coordinates wrap with masks of its sides.
    virtual void setTexture(IImage* texture) = 0;
    /// Draws `triangleCount` triangles, triangle i from indices 3i to 3i + 2. A triangle with an index at or
    /// beyond `vertexCount` is skipped, as is everything when the surface, or a texture or depth buffer the
    /// renderer needs, is missing or of another format or size.
    virtual void drawIndexedTriangleList(const SScreenVertex* vertices, s32 vertexCount, const u16* indices,
                                         s32 triangleCount) = 0;
};

/// The ten renderers, in the order of the driver's table. Each holds the depth buffer it is given and starts
/// with culling on; the caller holds the one reference.
ITriangleRenderer* createRendererFlat(ISoftwareZBuffer* zBuffer);
ITriangleRenderer* createRendererFlatWire(ISoftwareZBuffer* zBuffer);
ITriangleRenderer* createRendererGouraud(ISoftwareZBuffer* zBuffer);
ITriangleRenderer* createRendererGouraudWire(ISoftwareZBuffer* zBuffer);
ITriangleRenderer* createRendererTextureFlat(ISoftwareZBuffer* zBuffer);
ITriangleRenderer* createRendererTextureFlatWire(ISoftwareZBuffer* zBuffer);
ITriangleRenderer* createRendererTextureGouraud(ISoftwareZBuffer* zBuffer);
ITriangleRenderer* createRendererTextureGouraudWire(ISoftwareZBuffer* zBuffer);
/// Draws without any depth test or write, so it needs no depth buffer.
ITriangleRenderer* createRendererTextureGouraudNoZ();
/// Adds the texel to the target, saturating; tests depth but never writes it.
ITriangleRenderer* createRendererTextureGouraudAdd(ISoftwareZBuffer* zBuffer);

} // namespace kel::video
