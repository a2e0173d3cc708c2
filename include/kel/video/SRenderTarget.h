#pragma once

#include "kel/video/ERenderTarget.h"
#include "kel/video/SMaterial.h"

namespace kel::video
{

class ITexture;

/// One target of a multiple-render-target call, with its own colour mask and blending.
struct SRenderTarget
{
    /// The render texture, for `RENDER_TARGET_RENDER_TEXTURE`; not owned.
    ITexture* texture = nullptr;
    /// `ERenderTarget`.
    u8 targetType = RENDER_TARGET_RENDER_TEXTURE;
    /// `EColorPlane` bits.
    u8 colorMask = COLOR_PLANE_ALL;
    /// `EBlendFactor` of the source.
    u8 blendSrc : 4 = BLEND_FACTOR_ONE;
    /// `EBlendFactor` of the destination.
    u8 blendDst : 4 = BLEND_FACTOR_ONE_MINUS_SOURCE_ALPHA;
    /// `EBlendOperation`; 0 means no blending.
    u8 blendOp : 4 = BLEND_OPERATION_NONE;

    SRenderTarget() = default;
    // Every factor and operation fits its four bits; the masks say so to a compiler that warns of narrowing.
    /// A render texture target.
    explicit SRenderTarget(ITexture* renderTexture, u8 planes = COLOR_PLANE_ALL, EBlendFactor source = BLEND_FACTOR_ONE,
                           EBlendFactor destination = BLEND_FACTOR_ONE_MINUS_SOURCE_ALPHA,
                           EBlendOperation operation = BLEND_OPERATION_NONE)
        : texture(renderTexture),
          colorMask(planes),
          blendSrc(source & 0xF),
          blendDst(destination & 0xF),
          blendOp(operation & 0xF)
    {
    }
    /// A target of another kind (frame buffer, stereo or auxiliary buffer).
    explicit SRenderTarget(ERenderTarget target, u8 planes = COLOR_PLANE_ALL, EBlendFactor source = BLEND_FACTOR_ONE,
                           EBlendFactor destination = BLEND_FACTOR_ONE_MINUS_SOURCE_ALPHA,
                           EBlendOperation operation = BLEND_OPERATION_NONE)
        : targetType(u8(target)),
          colorMask(planes),
          blendSrc(source & 0xF),
          blendDst(destination & 0xF),
          blendOp(operation & 0xF)
    {
    }

    bool operator==(const SRenderTarget& other) const = default;
};

} // namespace kel::video
