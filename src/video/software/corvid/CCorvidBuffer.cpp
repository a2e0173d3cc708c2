/*
 * Creates depth and stencil buffers of a requested size and returns them as new objects behind
 * their interfaces.
 */
#include "CCorvidBuffer.h"

namespace kel::video
{

ICorvidDepthBuffer* createCorvidDepthBuffer(const core::dimension2d<u32>& size) { return new CCorvidDepthBuffer(size); }

ICorvidStencilBuffer* createCorvidStencilBuffer(const core::dimension2d<u32>& size)
{
    return new CCorvidStencilBuffer(size);
}

} // namespace kel::video
