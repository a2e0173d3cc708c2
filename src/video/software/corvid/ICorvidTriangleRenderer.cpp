/*
 * Holds the state that triangle renderers share: a target image, depth and stencil buffers, and
 * two texture stages. setTexture turns the chosen level of a texture into the masks and shifts
 * that address its texels, and lockTarget turns the images into raw pointers for writing. Until
 * setRenderTarget has given a usable image, lockTarget returns null pointers and sides of 0.
 */
#include "ICorvidTriangleRenderer.h"

#include "CCorvidTexture.h"

#include <algorithm>
#include <bit>

namespace kel::video
{
namespace
{

// A stage that was never given a texture samples one white texel.
const u32 WhiteTexel = 0xFFFFFFFF;

} // namespace

ICorvidTriangleRenderer::ICorvidTriangleRenderer(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
    : depthBuffer_(depth),
      stencilBuffer_(stencil)
{
    // The sampler's default masks of 0 send each coordinate to offset 0, so one texel is enough.
    for (SCorvidTextureStage& stage : stages_)
        stage.texels = &WhiteTexel;
}

void ICorvidTriangleRenderer::setRenderTarget(IImage* target, const core::rect<s32>&) { target_ = target; }

void ICorvidTriangleRenderer::setTexture(u32 index, ITexture* texture, s32 lodLevel)
{
    SCorvidTextureStage& stage = stages_[index & 1];
    if (stage.texture.get() != texture)
        stage.texture = texture;
    // Consecutive triangles mostly keep their texture: only a new one is looked at again.
    if (!texture)
        return;
    if (stage.texelOwner.get() != texture)
    {
        auto* corvid = dynamic_cast<CCorvidTexture*>(texture);
        // The sampler still describes the earlier texels here, so texelOwner must not change
        // before the cast has succeeded.
        if (!corvid)
            return;
        stage.texelOwner = texture;
        stage.corvidOwner = corvid;
    }
    stage.lodLevel = lodLevel;
    const SCorvidTextureLevel& level = stage.corvidOwner->getLevel(u32(std::clamp(lodLevel, 0, 7)));
    if (!level.texels || level.width == 0 || level.height == 0)
    {
        static_cast<SCorvidSampler&>(stage) = SCorvidSampler{.texels = &WhiteTexel};
        return;
    }
    if (stage.texels == level.texels && stage.width == level.width && stage.height == level.height &&
        stage.pitch == level.pitch)
        return;
    stage.texels = level.texels;
    stage.width = level.width;
    stage.height = level.height;
    stage.pitch = level.pitch;
    stage.powerOfTwo = std::has_single_bit(level.width) && std::has_single_bit(level.height);
    // A pitch of 1024 bytes has bit width 11, so the shift is 10 and row 3 starts at byte 3072.
    stage.rowShift = u32(std::bit_width(level.pitch) - 1);
    // Width 256 gives 255 << 10 = 0x3FC00: the mask wraps negative coordinates too, and a shift
    // right by 8 then leaves column times 4 bytes.
    stage.maskU = ((level.width - 1) << 10) & 0x7FFFFC00;
    stage.maskV = ((level.height - 1) << 10) & 0x7FFFFC00;
}

void ICorvidTriangleRenderer::drawLine(const SCorvidVertex&, const SCorvidVertex&) {}
void ICorvidTriangleRenderer::setParam(u32, f32) {}
void ICorvidTriangleRenderer::setZCompare(u32) {}
void ICorvidTriangleRenderer::setMaterial(const SMaterial&) {}

ICorvidTriangleRenderer::STarget ICorvidTriangleRenderer::lockTarget() const
{
    STarget target;
    if (!target_ || target_->getColorFormat() != A8R8G8B8)
        return target;
    const core::dimension2d<u32> size = target_->getDimension();
    // Larger sides would turn negative in the s32 fields.
    if (size.Width == 0 || size.Height == 0 || size.Width > 0x7FFFFFFF || size.Height > 0x7FFFFFFF)
        return target;
    target.pixels = static_cast<u32*>(target_->lock());
    target.width = s32(size.Width);
    target.height = s32(size.Height);
    // Buffer rows are as long as the buffer is wide, so one of another size stays null.
    if (depthBuffer_ && depthBuffer_->getSize() == size)
        target.depth = depthBuffer_->lock();
    if (stencilBuffer_ && stencilBuffer_->getSize() == size)
        target.stencil = stencilBuffer_->lock();
    return target;
}

} // namespace kel::video
