/*
 * Creates colour render targets as textures with a frame buffer object each, and the depth or
 * stencil storage they can share, through the core or the EXT entry points. A colour target makes
 * its frame buffer and texture in its constructor. A depth texture joins it later through
 * `attach`, which tests the frame buffer and makes the target hold a reference only when it is
 * complete. Frame buffers are bound through the driver's state cache, so the target bound before
 * can be put back. Whether the depth side consists of textures or a render buffer is settled at
 * construction and decides how it is attached and deleted.
 */
#include "video/opengl/COpenGLFBOTexture.h"

#include "kel/core/Logging.h"
#include "video/opengl/COpenGLDriver.h"

namespace kel::video
{

namespace
{

/// The core entry point when the GL has it, else the extension's: both have the same type.
template <class F>
F either(F core, F extension)
{
    // Null when the GL has neither, so each caller tests the result before calling it.
    return core ? core : extension;
}

/// Logs why a frame buffer is incomplete; true when it is complete.
bool checkFrameBufferStatus(const COpenGLExtensionTable& gl)
{
    const auto check = either(gl.glCheckFramebufferStatus, gl.glCheckFramebufferStatusEXT);
    // Without an entry point the status is 0, which matches no case below, so the frame buffer
    // counts as incomplete.
    const GLenum status = check ? check(GL_FRAMEBUFFER) : 0;
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    const c8* reason = nullptr;
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        reason = "FBO has one or several incomplete image attachments";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        reason = "FBO missing an image attachment";
        break;
    // This status and the next exist only in the EXT extension; core desktop GL has no counterpart
    // for them.
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        reason = "FBO has one or several image attachments with different dimensions";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        reason = "FBO has one or several image attachments with different internal formats";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        reason = "FBO has invalid draw buffer";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        reason = "FBO has invalid read buffer";
        break;
    case GL_FRAMEBUFFER_UNSUPPORTED:
        reason = "FBO format unsupported";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        reason = "FBO wrong multisample setup";
        break;
    default:
        break;
    }
    // A status without a case of its own leaves `reason` null, and only the two general lines are
    // logged.
    if (reason)
        Logging::log(reason, LOG_ERROR);
    Logging::log("FBO error", LOG_ERROR);
    Logging::log("FBO incomplete", LOG_INFORMATION);
    return false;
}

/// A depth or stencil texture without mip-maps that never repeats.
void setAttachmentParameters()
{
    // The GL's default minifying filter reads mip-maps, and a texture with level 0 alone would be
    // incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

COpenGLFBOTexture::COpenGLFBOTexture(const core::dimension2d<u32>& size, const io::path& name, COpenGLDriver* driver,
                                     EColorFormat format)
    : COpenGLTexture(name, driver)
{
    imageSize_ = size;
    textureSize_ = size;
    if (format == COLOR_FORMAT_UNKNOWN)
        format = chooseColorFormat(driver->getColorFormat());
    colorFormat_ = format;
    GLint filter = GL_LINEAR;
    internalFormat_ = mapColorFormatToGL(format, filter, pixelFormat_, pixelType_);
    hasMipMaps_ = false;
    renderTarget_ = true;

    const COpenGLExtensionTable& gl = driver->extensions();
    // Whatever target is bound now stays bound afterwards.
    const GLuint previous = driver->stateCache().getFrameBuffer();
    // With neither entry point `frameBuffer_` stays 0: the texture is still made, but binding and
    // attaching are skipped.
    if (const auto generate = either(gl.glGenFramebuffers, gl.glGenFramebuffersEXT))
        generate(1, &frameBuffer_);
    bindRenderTarget();

    glGenTextures(1, &textureName_);
    bindForChange();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture object is new, so its record starts afresh and then repeats the three values
    // just sent. Record and GL must agree, or later changes would be judged against a wrong state.
    samplerState() = {};
    samplerState().MinFilter = filter;
    samplerState().WrapS = GL_CLAMP_TO_EDGE;
    samplerState().WrapT = GL_CLAMP_TO_EDGE;
    // The null pointer reserves storage only; the texels are undefined until something is drawn or
    // cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat_, GLsizei(size.Width), GLsizei(size.Height), 0, pixelFormat_,
                 pixelType_, nullptr);
    // The attachment goes to the bound frame buffer, which is why `bindRenderTarget` ran earlier.
    // The window's frame buffer, 0, takes no texture attachments.
    if (frameBuffer_ != 0)
        if (const auto attachTexture = either(gl.glFramebufferTexture2D, gl.glFramebufferTexture2DEXT))
            attachTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName_, 0);
    driver->stateCache().bindFrameBuffer(previous);
}

COpenGLFBOTexture::~COpenGLFBOTexture()
{
    if (!hasDriver())
        return;
    if (depthTexture_)
    {
        // The shared list holds no reference: a depth texture that dies here must leave it.
        ITexture* depth = depthTexture_.get();
        // Read before the reference is dropped, since the object may be gone afterwards. If two
        // targets are the only holders of a depth texture, the first to die sees 2 and leaves the
        // list alone; the second sees 1 and has the entry removed.
        const bool last = depthTexture_->getReferenceCount() == 1;
        depthTexture_ = nullptr;
        if (last)
            driver_->releaseDepthTexture(depth);
    }
    if (frameBuffer_ != 0)
    {
        // Deleting a bound frame buffer makes the GL fall back to 0 by itself, but the cache would
        // not hear of it and could go on naming the deleted object.
        if (driver_->stateCache().getFrameBuffer() == frameBuffer_)
            driver_->stateCache().bindFrameBuffer(0);
        const COpenGLExtensionTable& gl = driver_->extensions();
        if (const auto remove = either(gl.glDeleteFramebuffers, gl.glDeleteFramebuffersEXT))
            remove(1, &frameBuffer_);
    }
}

void COpenGLFBOTexture::bindRenderTarget()
{
    // The draw buffer belongs to the bound frame buffer; the window's has no colour attachment.
    if (frameBuffer_ == 0)
        return;
    driver_->stateCache().bindFrameBuffer(frameBuffer_);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
}

// Goes back to the window's frame buffer, not to the target bound before; the constructor and
// `attach` restore that one themselves.
void COpenGLFBOTexture::unbindRenderTarget()
{
    if (frameBuffer_ != 0)
        driver_->stateCache().bindFrameBuffer(0);
}

COpenGLFBODepthTexture::COpenGLFBODepthTexture(const core::dimension2d<u32>& size, const io::path& name,
                                               COpenGLDriver* driver, bool useStencil)
    : COpenGLTexture(name, driver),
      useStencil_(useStencil)
{
    hasMipMaps_ = false;
    imageSize_ = size;
    textureSize_ = size;
    // These fields do not describe the storage made below, which gets depth and stencil formats of
    // its own.
    internalFormat_ = GL_RGBA;
    pixelFormat_ = GL_RGBA;
    pixelType_ = GL_UNSIGNED_BYTE;
    const GLsizei width = GLsizei(size.Width);
    const GLsizei height = GLsizei(size.Height);
    const COpenGLExtensionTable& gl = driver->extensions();

    if (useStencil)
    {
        // Bound directly: these textures never sit in a texture stage.
        glGenTextures(1, &depthBuffer_);
        glBindTexture(GL_TEXTURE_2D, depthBuffer_);
        setAttachmentParameters();
        if (gl.has(EXTENSION_EXT_packed_depth_stencil))
        {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL_EXT, width, height, 0, GL_DEPTH_STENCIL_EXT,
                         GL_UNSIGNED_INT_24_8_EXT, nullptr);
            // One packed texture serves both parts. The equal names tell the destructor to delete
            // it only once.
            stencilBuffer_ = depthBuffer_;
        }
        else
        {
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(driver->depthFormatForZBits()), width, height, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_BYTE, nullptr);
            // Without the packed format the stencil part gets a second texture, so the two names
            // differ and both are deleted.
            glGenTextures(1, &stencilBuffer_);
            glBindTexture(GL_TEXTURE_2D, stencilBuffer_);
            setAttachmentParameters();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_STENCIL_INDEX, width, height, 0, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                         nullptr);
        }
        // The cache no longer knows what unit 0 holds.
        driver->stateCache().invalidate();
        return;
    }
    // Render buffers have a binding point apart from the texture units, so this path need not
    // invalidate the cache. `stencilBuffer_` stays 0 here.
    if (const auto generate = either(gl.glGenRenderbuffers, gl.glGenRenderbuffersEXT))
        generate(1, &depthBuffer_);
    if (const auto bind = either(gl.glBindRenderbuffer, gl.glBindRenderbufferEXT))
        bind(GL_RENDERBUFFER, depthBuffer_);
    if (const auto storage = either(gl.glRenderbufferStorage, gl.glRenderbufferStorageEXT))
        storage(GL_RENDERBUFFER, driver->depthFormatForZBits(), width, height);
}

COpenGLFBODepthTexture::~COpenGLFBODepthTexture()
{
    if (!hasDriver())
        return;
    const COpenGLExtensionTable& gl = driver_->extensions();
    if (depthBuffer_ != 0)
    {
        // Textures and render buffers are numbered separately, so the same number may name one of
        // each. The flag picks the delete call that matches how the name was generated.
        if (useStencil_)
            glDeleteTextures(1, &depthBuffer_);
        else if (const auto remove = either(gl.glDeleteRenderbuffers, gl.glDeleteRenderbuffersEXT))
            remove(1, &depthBuffer_);
    }
    if (stencilBuffer_ != 0 && stencilBuffer_ != depthBuffer_)
        glDeleteTextures(1, &stencilBuffer_);
}

bool COpenGLFBODepthTexture::attach(COpenGLFBOTexture* renderTexture)
{
    if (!renderTexture)
        return false;
    const COpenGLExtensionTable& gl = driver_->extensions();
    const GLuint previous = driver_->stateCache().getFrameBuffer();
    renderTexture->bindRenderTarget();
    if (useStencil_)
    {
        // The stencil path attaches both parts. With packed storage both calls name the same
        // texture, as the EXT extension has no combined attachment point.
        if (const auto attachTexture = either(gl.glFramebufferTexture2D, gl.glFramebufferTexture2DEXT))
        {
            attachTexture(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, stencilBuffer_, 0);
            attachTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthBuffer_, 0);
        }
    }
    else if (const auto attachBuffer = either(gl.glFramebufferRenderbuffer, gl.glFramebufferRenderbufferEXT))
    {
        attachBuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    }
    // Tested while the render texture's frame buffer is still bound, because the status call
    // reports on the bound one.
    const bool complete = checkFrameBufferStatus(gl);
    if (complete)
        renderTexture->depthTexture_ = this;
    // The target bound before stays bound, also after a failure.
    driver_->stateCache().bindFrameBuffer(previous);
    return complete;
}

} // namespace kel::video
