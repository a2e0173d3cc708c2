/*
 * Compares each requested GL setting with the value last sent and calls the GL only when they
 * differ. Texture bindings and the GL_TEXTURE_2D switch are kept per unit, so they depend on which
 * unit was selected before. After `invalidate` the stored values match no valid request, which
 * sends the next one through.
 */
#include "video/opengl/COpenGLStateCache.h"

#include "video/opengl/COpenGLExtensionTable.h"

namespace kel::video
{

void COpenGLStateCache::invalidate()
{
    // The markers lie outside what a request can produce: a real colour mask is at most 0x0F, so
    // 0xFF never matches, and GL accepts no viewport of negative width.
    activeUnit_ = Unknown;
    clientUnit_ = Unknown;
    bound_.fill(Unknown);
    texture2D_.fill(STATE_UNKNOWN);
    blend_ = STATE_UNKNOWN;
    blendSource_ = Unknown;
    blendDestination_ = Unknown;
    colorMask_ = 0xFF;
    depthMask_ = STATE_UNKNOWN;
    viewport_ = {-1, -1, -1, -1};
    frameBuffer_ = Unknown;
}

void COpenGLStateCache::setActiveTexture(u32 unit)
{
    if (!extensions_.glActiveTextureARB)
    {
        // Without the entry point unit 0 is the only one there is, so it is recorded whatever was
        // asked for.
        activeUnit_ = 0;
        return;
    }
    if (unit == activeUnit_)
        return;
    extensions_.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    activeUnit_ = unit;
}

void COpenGLStateCache::setClientActiveTexture(u32 unit)
{
    if (!extensions_.glClientActiveTextureARB || unit == clientUnit_)
        return;
    extensions_.glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    clientUnit_ = unit;
}

void COpenGLStateCache::bindTexture(GLuint name)
{
    // While the selected unit is unknown, or is 8 or higher, there is no slot to compare with or
    // to record in, so the bind goes to the GL each time.
    const u32 unit = activeUnit_ == Unknown ? 0 : activeUnit_;
    if (activeUnit_ != Unknown && unit < MaxUnits && bound_[unit] == name)
        return;
    glBindTexture(GL_TEXTURE_2D, name);
    if (activeUnit_ != Unknown && unit < MaxUnits)
        bound_[unit] = name;
}

// GL may give a deleted name to a new texture. A stale entry would then make `bindTexture` skip
// the bind that the new texture needs.
void COpenGLStateCache::forgetTexture(GLuint name)
{
    for (GLuint& bound : bound_)
        if (bound == name)
            bound = Unknown;
}

void COpenGLStateCache::setTexture2D(bool enabled)
{
    const bool known = activeUnit_ != Unknown && activeUnit_ < MaxUnits;
    if (known && texture2D_[activeUnit_] == state(enabled))
        return;
    if (enabled)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    if (known)
        texture2D_[activeUnit_] = state(enabled);
}

void COpenGLStateCache::setBlend(bool enabled)
{
    if (blend_ == state(enabled))
        return;
    if (enabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    blend_ = state(enabled);
}

void COpenGLStateCache::setBlendFunc(GLenum source, GLenum destination)
{
    if (source == blendSource_ && destination == blendDestination_)
        return;
    glBlendFunc(source, destination);
    blendSource_ = source;
    blendDestination_ = destination;
}

void COpenGLStateCache::setColorMask(bool red, bool green, bool blue, bool alpha)
{
    // One bit per channel lets a single comparison cover all four: red and blue alone give 1 | 4 =
    // 5.
    const u8 mask = u8((red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0) | (alpha ? 8 : 0));
    if (mask == colorMask_)
        return;
    glColorMask(red, green, blue, alpha);
    colorMask_ = mask;
}

void COpenGLStateCache::setDepthMask(bool enabled)
{
    if (depthMask_ == state(enabled))
        return;
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
    depthMask_ = state(enabled);
}

void COpenGLStateCache::setViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const std::array<GLint, 4> wanted = {x, y, width, height};
    if (wanted == viewport_)
        return;
    glViewport(x, y, width, height);
    viewport_ = wanted;
}

void COpenGLStateCache::bindFrameBuffer(GLuint name)
{
    if (name == frameBuffer_)
        return;
    // With neither entry point the method returns before recording, so the cache does not claim a
    // binding that was never made.
    if (extensions_.glBindFramebuffer)
        extensions_.glBindFramebuffer(GL_FRAMEBUFFER, name);
    else if (extensions_.glBindFramebufferEXT)
        extensions_.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    else
        return;
    frameBuffer_ = name;
}

} // namespace kel::video
