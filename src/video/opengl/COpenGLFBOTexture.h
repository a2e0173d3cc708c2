#pragma once

#include "video/opengl/COpenGLTexture.h"

namespace kel::video
{

class COpenGLFBODepthTexture;

/// A render-target texture with a frame buffer object of its own: the texture is the colour attachment, a
/// depth texture (often shared with other targets of the same size) the depth attachment.
class COpenGLFBOTexture : public COpenGLTexture
{
public:
    /// An empty texture of `size` in `format` (`COLOR_FORMAT_UNKNOWN`: the driver's back-buffer format), with
    /// its frame buffer but no depth attachment yet. `driver` is not owned.
    COpenGLFBOTexture(const core::dimension2d<u32>& size, const io::path& name, COpenGLDriver* driver,
                      EColorFormat format);
    ~COpenGLFBOTexture() override;

    bool isFrameBufferObject() const override { return true; }
    void bindRenderTarget() override;
    void unbindRenderTarget() override;

    /// The frame buffer object; 0 when the GL could not make one.
    GLuint getFrameBuffer() const { return frameBuffer_; }

private:
    friend class COpenGLFBODepthTexture;

    RefPtr<COpenGLFBODepthTexture> depthTexture_;
    GLuint frameBuffer_ = 0;
};

/// The depth attachment of frame-buffer render targets: a depth render buffer, or with a stencil part a depth
/// (and stencil) texture.
class COpenGLFBODepthTexture : public COpenGLTexture
{
public:
    COpenGLFBODepthTexture(const core::dimension2d<u32>& size, const io::path& name, COpenGLDriver* driver,
                           bool useStencil);
    ~COpenGLFBODepthTexture() override;

    /// Attaches this depth to `renderTexture`'s frame buffer. True when the frame buffer is then complete; the
    /// render texture holds this texture from then on. False, with the logged reason, otherwise.
    bool attach(COpenGLFBOTexture* renderTexture);

    bool isFrameBufferObject() const override { return false; }
    void bindRenderTarget() override {}
    void unbindRenderTarget() override {}

private:
    GLuint depthBuffer_ = 0;
    GLuint stencilBuffer_ = 0;
    bool useStencil_;
};

} // namespace kel::video
