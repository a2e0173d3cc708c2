#include "video/opengl/COpenGLDriver.h"

// Render targets and frame buffer objects.

namespace kel::video
{

ITexture* COpenGLDriver::addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
                                                EColorFormat format)
{
    return CNullVideoDriver::addRenderTargetTexture(size, name, format);
}

bool COpenGLDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
    return CNullVideoDriver::setRenderTarget(texture, clearBackBuffer, clearZBuffer, color);
}

bool COpenGLDriver::setRenderTarget(ERenderTarget target, bool clearTarget, bool clearZBuffer, SColor color)
{
    return CNullVideoDriver::setRenderTarget(target, clearTarget, clearZBuffer, color);
}

bool COpenGLDriver::setRenderTarget(const core::array<SRenderTarget>& targets, bool clearBackBuffer, bool clearZBuffer,
                                    SColor color)
{
    return CNullVideoDriver::setRenderTarget(targets, clearBackBuffer, clearZBuffer, color);
}

} // namespace kel::video
