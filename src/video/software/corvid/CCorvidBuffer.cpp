#include "CCorvidBuffer.h"

namespace kel::video
{

ICorvidDepthBuffer* createCorvidDepthBuffer(const core::dimension2d<u32>& size) { return new CCorvidBuffer<f32>(size); }

ICorvidStencilBuffer* createCorvidStencilBuffer(const core::dimension2d<u32>& size)
{
    return new CCorvidBuffer<u32>(size);
}

} // namespace kel::video
